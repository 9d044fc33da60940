// The summary of the period in view for the main window's status bar. It walks the
// date tag over the period only, on the page's second handle of the diary, and only
// when the period, the filter or the diary changed: the diary's index counters for
// additions, removals and moved entries, and the records of the period read again
// through the table's view for changes of state, which move no counter.
#include <QStringList>

#include "diary/frm_jornel.h"
#include "diary/jornel_text.h"
#include "engine/expression.h"
#include "lib/date_input.h"
#include "qt/text_codec.h"

namespace {

// Beyond this many entries a period is watched through the index counters alone.
constexpr size_t kLeidosMax = 5000;

// Folds each byte of the raw record into a 64-bit value by xor and then multiply. ResumenCaducado
// compares this value with a fresh read, so a record whose state flips from blank to "R" almost
// surely gets another value, while an unchanged record always gets the same one.
uint64_t Huella(const std::string& cRegistro) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : cRegistro) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Parses the first eight characters of an index key as yyyyMMdd; a blank or short key gives an
// invalid QDate.
QDate FechaDeClave(const std::string& cClave) {
  return QDate::fromString(QString::fromLatin1(cClave.substr(0, 8)), QStringLiteral("yyyyMMdd"));
}

// The singular is used only when n is exactly 1: 0 gives "0 pendientes".
QString Plural(int n, const char* cUno, const char* cVarios) {
  return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? cUno : cVarios);
}

}  // namespace

// The remembered records are cleared first, so an early return (tables closed, empty view) leaves
// nothing for ResumenCaducado to check. The returned r then has an invalid dDesde, and
// ResumenTexto makes that an empty text.
TFrmJornel::TResumen TFrmJornel::Resumen() {
  TResumen r;
  aLeidosResumen_.clear();
  lResumenCompleto_ = true;
  if (!oDbfJornel->active() || !oDbfCruce->active()) return r;
  const xb::Dataset::State oVista = oDbfJornel->SaveState();
  std::string cDesde = oVista.scope_top, cHasta = oVista.scope_bottom;
  // Without a scope the period is the current record's day: the keys run from the day followed by
  // five blanks up to the day followed by "9999Z".
  if (!oVista.scoped) {
    if (oDbfJornel->Eof()) return r;
    const std::string cDia = DATETODTOS(JDNTODATE(oDbfJornel->FieldGet("FECHA").jdn));
    cDesde = cDia + "     ";
    cHasta = cDia + "9999Z";
  }
  r.dDesde = FechaDeClave(cDesde);
  r.dHasta = FechaDeClave(cHasta);

  // A filter that fails to compile is dropped, and the whole period is counted.
  std::unique_ptr<xb::Expression> oFiltro;
  if (!oVista.filter.empty() &&
      !xb::Expression::Compile(oVista.filter, oDbfJornel->dbf()->fields(), &oFiltro).ok()) {
    oFiltro.reset();
  }

  xb::Dataset& c = *oDbfCruce;
  // The second handle's state is saved here and restored at the end, so other users find its scope
  // and position as they left them.
  const xb::Dataset::State oAntes = c.SaveState();
  c.SetScope(cDesde, cHasta);
  const int nEstado = c.FieldPos("ESTADO");
  const int nEvento = c.FieldPos("EVENTO");
  const int nNumero = c.FieldPos("NUMERO");
  xb::Value oPasa;
  for (; !c.Eof(); c.Skip(1)) {
    const std::string& cRegistro = c.RecordBytes();
    // Each record is hashed before the filter test, so a hidden record that changes into a shown
    // one is also noticed. Past kLeidosMax records the rest go unwatched, and lResumenCompleto_
    // records that.
    if (aLeidosResumen_.size() < kLeidosMax) {
      aLeidosResumen_.emplace_back(c.RecNo(), Huella(cRegistro));
    } else {
      lResumenCompleto_ = false;
    }
    if (oFiltro) {
      oFiltro->EvaluateInto(cRegistro, &oPasa);
      // Only a logical true passes the filter; an error or another type of result leaves the
      // record out.
      if (oPasa.type != xb::Type::kLogical || !oPasa.log) continue;
    }
    const std::string cEstado = c.FieldGet(nEstado).str;
    // A state that is empty or all blanks counts as pending.
    const bool lPendiente = cEstado.find_first_not_of(' ') == std::string::npos;
    if (lPendiente) ++r.nPendientes;
    if (cEstado == "R") ++r.nRealizadas;
    if (cEstado == "C") ++r.nCanceladas;
    if (cEstado == "T") ++r.nTraspasadas;
    const bool lEvento = c.FieldGet(nEvento).str.find_first_not_of(' ') != std::string::npos;
    // The number is summed only for entries with an event code that are pending or done: pending
    // 20 plus done 15 gives 35, and cancelled entries add nothing.
    if (lEvento && (lPendiente || cEstado == "R")) r.nNumero += c.FieldGet(nNumero).num;
  }
  c.RestoreState(oAntes);
  return r;
}

QString TFrmJornel::ResumenTexto(const TResumen& oResumen, bool lInsemina) {
  if (!oResumen.dDesde.isValid()) return {};
  QString cPeriodo = oResumen.dDesde == oResumen.dHasta
                         ? QStringLiteral("Día %1").arg(DTOC2(oResumen.dDesde))
                         : QStringLiteral("Del %1 al %2").arg(DTOC2(oResumen.dDesde), DTOC2(oResumen.dHasta));
  QStringList a;
  a << Plural(oResumen.nPendientes, "pendiente", "pendientes")
    << Plural(oResumen.nRealizadas, "realizada", "realizadas")
    << Plural(oResumen.nCanceladas, "cancelada", "canceladas")
    << Plural(oResumen.nTraspasadas, "traspasada", "traspasadas");
  QString cTexto = cPeriodo + QStringLiteral(": ") + a.join(QStringLiteral(", "));
  if (lInsemina) {
    // NUMEROJORNEL gives "" for zero, so "0" is written out here.
    const QString cNumero = NUMEROJORNEL(oResumen.nNumero);
    cTexto += QStringLiteral("; número total: ") + (cNumero.isEmpty() ? QStringLiteral("0") : cNumero);
  }
  return cTexto;
}

// The key of filter, period and change stamp spares a new walk when nothing moved. The stamp moves
// only on index changes, so a state change needs lForzar, for example after ResumenCaducado
// answers true. The signal is emitted only when the text differs.
void TFrmJornel::ActualizaResumen(bool lForzar) {
  if (!oDbfJornel) return;
  const xb::Dataset::State oVista = oDbfJornel->SaveState();
  TClaveResumen oClave;
  oClave.cFiltro = oVista.filter;
  if (oVista.scoped) {
    oClave.cDesde = oVista.scope_top;
    oClave.cHasta = oVista.scope_bottom;
  } else if (oDbfJornel->active() && !oDbfJornel->Eof()) {
    oClave.cDesde = DATETODTOS(JDNTODATE(oDbfJornel->FieldGet("FECHA").jdn));
  }
  // A closed diary gives a stamp of 0.
  oClave.nSello = oDbfJornel->active() ? oDbfJornel->ChangeStamp() : 0;
  if (!lForzar && oClave == oClaveResumen_) return;
  // The key is stored before the walk, so a period that yields nothing is not walked again until
  // something changes.
  oClaveResumen_ = oClave;
  const QString cTexto = ResumenTexto(Resumen(), lInsemina);
  if (cTexto == cResumen_) return;
  cResumen_ = cTexto;
  emit ResumenCambiado(cResumen_);
}

// Each remembered record is read again by its number straight from the table, with no index or
// scope. A record that cannot be read counts as changed. With nothing remembered the answer is
// false.
bool TFrmJornel::ResumenCaducado() {
  if (aLeidosResumen_.empty() || !oDbfCruce->active()) return false;
  xb::DbfTable* oTabla = oDbfCruce->dbf();
  std::string cRegistro;
  for (const auto& [nRecno, nHuella] : aLeidosResumen_) {
    if (!oTabla->ReadRecord(nRecno, &cRegistro).ok() || Huella(cRegistro) != nHuella) return true;
  }
  return false;
}
