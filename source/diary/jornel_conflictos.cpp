// The entries of the day view that need a second look, marked in their time cell.
// Only the rows on the screen are looked at, each with a few seeks on tags the tables
// have anyway: painting costs the same on a diary of a million entries as on a small
// one. The entry editor knows nothing of this and still lets anything be booked.
//
//   double booking  a pending entry whose technician has another pending entry at the
//                   same day and time; entries without a technician or a time book
//                   nobody's hour. The entries of one day and time stand together in
//                   the day order (tag "Fecha": Dtos(Fecha)+Hora+Evento), on the index
//                   pages the grid has just read: a seek there costs next to nothing,
//                   where the technician's order would read pages from all over the file.
//                   The technician is named as the office knows him, which reads the
//                   technicians' table (a few dozen records) for a marked row only
//   holiday         a pending entry on a day the holiday table marks non-working
//   retired farm    a pending entry whose code, on its day, is a retired farm's and no
//                   active farm's (GANADERIABAJA)
#include <QStringList>

#include "data/code_text.h"
#include "diary/jornel_conflictos.h"

#include "dataset/dataset.h"
#include "diary/frm_jornel.h"
#include "diary/jornel_colors.h"
#include "diary/jornel_text.h"
#include "lib/config.h"
#include "lib/date_input.h"
#include "qt/browse.h"
#include "qt/text_codec.h"

namespace {

bool EnBlanco(const std::string& c) { return c.find_first_not_of(' ') == std::string::npos; }

QString Texto(const std::string& c) { return xb::qt::FromAnsi(c).trimmed(); }

// The technician as the office knows him, by name; with his code too when another
// technician bears the same name, and by the code alone when the table names nobody.
QString Tecnico(const std::string& cCodigo, xb::Dataset* oTecnicos) {
  const QString cCodigoTxt = Texto(cCodigo);
  if (oTecnicos == nullptr || !oTecnicos->active()) return cCodigoTxt;
  const QString cNombre = TECNICOTXT(cCodigoTxt, oTecnicos);
  if (cNombre.isEmpty()) return cCodigoTxt;
  const xb::Dataset::State oAntes = oTecnicos->SaveState();
  int nMismoNombre = 0;
  for (oTecnicos->GoTop(); !oTecnicos->Eof() && nMismoNombre < 2; oTecnicos->Skip(1)) {
    if (Texto(oTecnicos->FieldGet("NOMBRE").str).compare(cNombre, Qt::CaseInsensitive) == 0) {
      ++nMismoNombre;
    }
  }
  oTecnicos->RestoreState(oAntes);
  return nMismoNombre > 1 ? cNombre + QStringLiteral(" (") + cCodigoTxt + QLatin1Char(')')
                          : cNombre;
}

}  // namespace

QColor COLORCONFLICTO() { return QColor(255, 128, 0); }

QString CONFLICTOS(xb::Dataset& oDbf, const TTablasConflicto& t) {
  if (!oDbf.active() || oDbf.Eof() || !EnBlanco(oDbf.FieldGet("ESTADO").str)) {
    return {};
  }
  return CONFLICTOS(TCitaConflicto{oDbf.FieldGet("FECHA").jdn, oDbf.FieldGet("HORA").str,
                                   oDbf.FieldGet("CONTROLA").str, oDbf.FieldGet("EVENTO").str, oDbf.RecNo()},
                    t);
}

QString CONFLICTOS(const TCitaConflicto& oCita, const TTablasConflicto& t) {
  const int32_t nJdn = oCita.nJdn;
  const std::string& cHora = oCita.cHora;
  const std::string& cTecnico = oCita.cTecnico;
  QStringList aMotivos;

  if (nJdn != 0 && !EnBlanco(cHora) && !EnBlanco(cTecnico) && t.oDbfCruce != nullptr && t.oDbfCruce->active()) {
    const uint32_t nPropia = oCita.nPropia;
    const std::string cClave = DATETODTOS(JDNTODATE(nJdn)) + cHora;
    xb::Dataset& c = *t.oDbfCruce;
    for (bool lHay = c.Seek(cClave, true); lHay && !c.Eof(); c.Skip(1)) {
      if (c.FieldGet("FECHA").jdn != nJdn || c.FieldGet("HORA").str != cHora) break;
      if (c.RecNo() == nPropia || c.FieldGet("CONTROLA").str != cTecnico ||
          !EnBlanco(c.FieldGet("ESTADO").str)) {
        continue;
      }
      QString cOtra = EVENTOTXT(&c, t.oDbfGanaderia, t.oDbfGanBaja, t.oDbfEvento);
      const std::string cTrabajo = c.FieldGet("TRABAJO").str;
      if (!EnBlanco(cTrabajo)) {
        const QString cCodigo = Texto(cTrabajo);
        const QString cNombre = TRABAJOTXT(cCodigo, t.oDbfTrabajo);
        cOtra += (cOtra.isEmpty() ? QString() : QStringLiteral(", ")) + cCodigo +
                 (cNombre.isEmpty() ? QString() : QStringLiteral("  ") + cNombre);
      }
      aMotivos << QStringLiteral("El técnico %1 tiene otra cita pendiente el %2 a las %3: %4")
                      .arg(Tecnico(cTecnico, t.oDbfControlador), DTOC2(JDNTODATE(nJdn)),
                           SHOWHORA(Texto(cHora)),
                           cOtra.isEmpty() ? QStringLiteral("sin ganadería ni trabajo") : cOtra);
    }
  }

  if (ESFESTIVO(t.oDbfFiesta, nJdn)) {
    const QString cNombre = NOMBREFIESTA(t.oDbfFiesta, nJdn);
    aMotivos << QStringLiteral("Día festivo") +
                    (cNombre.isEmpty() ? QString() : QStringLiteral(": ") + cNombre);
  }

  QString cGanaderia;
  int32_t nBaja = 0;
  if (GANADERIABAJA(oCita.cEvento, nJdn, t.oDbfGanaderia, t.oDbfGanBaja, t.oDbfEvento, &cGanaderia, &nBaja)) {
    aMotivos << QStringLiteral("Ganadería de baja: ") + cGanaderia +
                    (nBaja == 0 ? QString()
                                : QStringLiteral(" (baja el %1)").arg(DTOC2(JDNTODATE(nBaja))));
  }
  return aMotivos.join(QLatin1Char('\n'));
}


bool ESFESTIVO(xb::Dataset* oDbfFiesta, int32_t nJdn) {
  if (nJdn == 0 || oDbfFiesta == nullptr || !oDbfFiesta->active()) return false;
  return oDbfFiesta->Seek(xb::Value::Date(nJdn)) && oDbfFiesta->FieldGet("FESTIVO").str == "S";
}

QString NOMBREFIESTA(xb::Dataset* oDbfFiesta, int32_t nJdn) {
  if (nJdn == 0 || oDbfFiesta == nullptr || !oDbfFiesta->active()) return {};
  if (!oDbfFiesta->Seek(xb::Value::Date(nJdn))) return {};
  return Texto(oDbfFiesta->FieldGet("NOMBRE").str);
}

QString TFrmJornel::Conflictos(xb::Dataset& oDbf) {
  if (!lConflictos) return {};
  return CONFLICTOS(oDbf, {oDbfCruce.get(), oDbfGanaderia.get(), oDbfGanBaja.get(), oDbfEvento.get(),
                           oDbfTrabajo.get(), oDbfFiesta.get(), oDbfControlador.get()});
}

void TFrmJornel::BrowseColumn2DrawCell(xb::Dataset& oDbf, TBrowseCell& oCell) {
  BrowseDrawCellDef(oDbf, oCell);
  oCell.tooltip = Conflictos(oDbf);
  if (!oCell.tooltip.isEmpty()) oCell.mark = COLORCONFLICTO();
}
