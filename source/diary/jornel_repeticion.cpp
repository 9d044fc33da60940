/*
 * Repeats a diary entry on other days and records the copies as a group in a repetition table, so
 * that the group's untouched pending copies can later be moved or deleted together. REPITEGRABA
 * appends the copies and one table line for each entry, and the record number of the first line
 * becomes the group number. REPITEGRUPO finds an entry's group and splits its members into those
 * still equal to the line they were written with and those since changed or done. REPITEMUEVE and
 * REPITEBORRA act only on the first kind. REPITECONFLICTOS checks each proposed day against the
 * conflict rules before anything is written.
 */
#include "diary/jornel_repeticion.h"

#include <QInputDialog>
#include <algorithm>
#include <memory>

#include "data/abre_datos.h"
#include "data/file_dat.h"
#include "data/jornel_borra.h"
#include "data/notes_store.h"
#include "diary/frm_jornel.h"
#include "diary/frm_jornel_edit.h"
#include "diary/frm_repetir.h"
#include "diary/jornel_conflictos.h"
#include "diary/jornel_text.h"
#include "lib/date_input.h"
#include "lib/qk_messages.h"
#include "port/path.h"
#include "qt/browse.h"
#include "qt/text_codec.h"

namespace {

bool EnBlanco(const std::string& c) { return c.find_first_not_of(' ') == std::string::npos; }

// The fields copied to each line and compared to decide whether a copy is still unchanged; FECHA
// is handled apart because a move rewrites it in the line.
const char* const kCampos[] = {"HORA", "EVENTO", "TRABAJO", "CONTROLA"};

// The repetition table, in the day view's data source (its lock times), opened when
// needed and closed with the object.
struct TTablaRepite {
  std::unique_ptr<xb::Dataset> oDbf;
  explicit TTablaRepite(TFrmJornel* oJornel) {
    const TFileDat dat = FILEDAT("REPETICION");
    oDbf = std::make_unique<xb::Dataset>(&oJornel->oCdxDataSource1);
    oDbf->table = dat.cFileDat;
    oDbf->alias = "REPITE";
    oDbf->process = "REPETICION";
    // Group numbers are record numbers of the table: a record is never taken again.
    oDbf->reuse_deleted = false;
    const std::string cIndice = dat.cFileInd;
    oDbf->on_open = [cIndice](xb::Dataset& d) { return d.AddIndex(cIndice); };
  }
  ~TTablaRepite() { oDbf->Close(); }
  // Opens it; without lAviso a missing table just means no repetition was written.
  bool Abre(bool lAviso) {
    if (!xb::port::Exists(xb::port::ResolveCase(oDbf->table))) {
      if (lAviso) {
        ERROR(QStringList{QStringLiteral("No existe el fichero de repeticiones (Repite.dat)."),
                          QStringLiteral("Inicie el programa con /A para crearlo.")});
      }
      return false;
    }
    return lAviso ? ABREDATOS(oDbf.get()) : oDbf->Open();
  }
  // A line: the group, the entry and the values it was written with.
  bool Linea(uint32_t nGrupo, xb::Dataset& oEntrada) {
    oDbf->AddNew();
    oDbf->FieldPut("GRUPO", xb::Value::Num(nGrupo));
    oDbf->FieldPut("ENTRADA", xb::Value::Num(oEntrada.RecNo()));
    oDbf->FieldPut("FECHA", oEntrada.FieldGet("FECHA"));
    for (const char* c : kCampos) oDbf->FieldPut(c, oEntrada.FieldGet(c));
    // A failed append is cancelled so that the table is not left in edit mode for the next line.
    if (oDbf->Update()) return true;
    if (oDbf->Editing()) oDbf->Cancel();
    return false;
  }
};

// The diary for the repetition's own reads and writes.
std::unique_ptr<xb::Dataset> Diario(TFrmJornel* oJornel) {
  auto d = std::make_unique<xb::Dataset>(&oJornel->oCdxDataSource1);
  d->table = "jornel.dat";
  d->alias = "REPJORNEL";
  d->process = "REPETICION";
  // Deleted diary records are reused, which is why REPITEBORRA also removes a deleted entry's
  // line: otherwise a later entry in the same record would look like a member.
  d->reuse_deleted = true;
  d->on_open = [](xb::Dataset& e) { return e.AddIndex("Jornel.ind"); };
  if (!ABREDATOS(d.get())) return nullptr;
  return d;
}

std::string Relleno(const std::string& c, size_t n) {
  std::string s = c;
  s.resize(n, ' ');
  return s;
}

}  // namespace

std::vector<QString> REPITECONFLICTOS(TFrmJornel* oJornel, uint32_t nRecno, const std::vector<TRepiteFecha>& aFechas) {
  // One text per date, in the same order; all stay empty when the diary cannot be opened or the
  // record is gone.
  std::vector<QString> a(aFechas.size());
  auto d = Diario(oJornel);
  if (!d) return a;
  d->GoTo(nRecno);
  if (d->Eof()) return a;
  // The look-ups move their datasets: the day view's second handle and catalogues,
  // which no view shows.
  const TTablasConflicto t{oJornel->oDbfCruce.get(),  oJornel->oDbfGanaderia.get(), oJornel->oDbfGanBaja.get(),
                           oJornel->oDbfEvento.get(), oJornel->oDbfTrabajo.get(),   oJornel->oDbfFiesta.get(),
                           oJornel->oDbfControlador.get()};
  // nPropia is 0 because the copies are new records: if a date matched the source's own day, the
  // source entry itself would count as a double booking.
  TCitaConflicto c{0, d->FieldGet("HORA").str, d->FieldGet("CONTROLA").str, d->FieldGet("EVENTO").str, 0};
  for (size_t i = 0; i < aFechas.size(); ++i) {
    c.nJdn = DATETOJDN(aFechas[i].dFecha);
    a[i] = CONFLICTOS(c, t);
  }
  return a;
}

int REPITEGRABA(TFrmJornel* oJornel, uint32_t nRecno, const std::vector<TRepiteFecha>& aFechas) {
  if (aFechas.empty()) return 0;
  TTablaRepite oRepite(oJornel);
  if (!oRepite.Abre(true)) return 0;
  auto d = Diario(oJornel);
  if (!d) return 0;
  d->GoTo(nRecno);
  // A deleted entry is not repeated.
  if (d->Eof() || d->Deleted()) return 0;
  struct TValor {
    const char* cCampo;
    xb::Value v;
  };
  std::vector<TValor> aValores;
  // The values are taken once here, because each AddNew below moves the dataset to a new record.
  for (const char* c : {"HORA", "EVENTO", "TRABAJO", "CONTROLA", "NUMERO"}) aValores.push_back({c, d->FieldGet(c)});
  const std::string cNota = d->FieldGet("NOTAS").str;
  std::unique_ptr<TDbt> oNotas;
  std::string cTexto;
  if (!EnBlanco(cNota)) {
    // If the note store cannot be opened, nothing at all is written.
    oNotas = ABRENOTAS();
    if (!oNotas) return 0;
    cTexto = oNotas->Lee(cNota);
  }

  // The group's first line is the entry it was made from; its record names the group.
  if (!oRepite.Linea(0, *d)) return 0;
  const uint32_t nGrupo = oRepite.oDbf->RecNo();
  oRepite.oDbf->Edit();
  oRepite.oDbf->FieldPut("GRUPO", xb::Value::Num(nGrupo));
  // For example, if the first line lands in record 42, its GRUPO becomes 42 and every copy's line
  // carries 42.
  if (!oRepite.oDbf->Update()) return 0;

  int nEscritas = 0;
  for (const TRepiteFecha& f : aFechas) {
    d->AddNew();
    d->FieldPut("FECHA", xb::Value::Date(DATETOJDN(f.dFecha)));
    for (const TValor& v : aValores) d->FieldPut(v.cCampo, v.v);
    // Each copy starts pending with a blank ESTADO, whatever the state of the source.
    d->FieldPut("ESTADO", xb::Value::Char(" "));
    if (!d->Update()) {
      if (d->Editing()) d->Cancel();
      // The loop stops at the first failed append; the result counts only the copies written
      // before it.
      break;
    }
    if (!cTexto.empty()) {
      // A note of its own: a change to one visit's note is not every visit's.
      const std::string cClave = oNotas->Graba(kNoNote, cTexto);
      // A failed note write is reported, and the copy stays without a note.
      if (!oNotas->cError.empty()) {
        ERROR(QString::fromUtf8(oNotas->cError));
      } else {
        d->Edit();
        d->FieldPut("NOTAS", xb::Value::Char(cClave));
        if (!d->Update()) {
          if (d->Editing()) d->Cancel();
          // When the key cannot be stored in the entry, empty text is written under the key just
          // made.
          oNotas->Graba(cClave, "");
        }
      }
    }
    ++nEscritas;
    // A copy whose line fails is counted but never joins the group, and the loop stops.
    if (!oRepite.Linea(nGrupo, *d)) break;
  }
  if (oNotas) oNotas->Close();
  if (oJornel->oBrowse != nullptr) oJornel->oBrowse->Refresh();
  return nEscritas;
}

TRepiteGrupo REPITEGRUPO(TFrmJornel* oJornel, uint32_t nRecno) {
  TRepiteGrupo g;
  TTablaRepite oRepite(oJornel);
  if (!oRepite.Abre(false)) return g;
  xb::Dataset& r = *oRepite.oDbf;
  if (!r.SetOrder("Entrada")) return g;
  // The number is right-justified to 10 characters; for example, 57 becomes eight spaces followed
  // by 57. This is the key form the seeks on these orders use.
  const std::string cClave = QString::number(nRecno).rightJustified(10, QLatin1Char(' ')).toStdString();
  for (bool lHay = r.Seek(cClave); lHay && !r.Eof(); r.Skip(1)) {
    if (static_cast<uint32_t>(r.FieldGet("ENTRADA").num) != nRecno) break;
    // An entry can head one group and be a copy in another; the highest group number wins. For
    // example, a copy of group 42 later repeated itself heads group 90, and 90 is kept.
    g.nGrupo = std::max(g.nGrupo, static_cast<uint32_t>(r.FieldGet("GRUPO").num));
  }
  if (g.nGrupo == 0) return g;
  auto d = Diario(oJornel);
  if (!d) return {};
  r.SetOrder("Grupo");
  const std::string cGrupo = QString::number(g.nGrupo).rightJustified(10, QLatin1Char(' ')).toStdString();
  for (bool lHay = r.Seek(cGrupo); lHay && !r.Eof(); r.Skip(1)) {
    if (static_cast<uint32_t>(r.FieldGet("GRUPO").num) != g.nGrupo) break;
    if (r.RecNo() == g.nGrupo) continue;  // the entry it was made from is not the repetition's
    const uint32_t nEntrada = static_cast<uint32_t>(r.FieldGet("ENTRADA").num);
    d->GoTo(nEntrada);
    bool lIgual = !d->Eof() && !d->Deleted() && EnBlanco(d->FieldGet("ESTADO").str) &&
                  d->FieldGet("FECHA").jdn == r.FieldGet("FECHA").jdn;
    for (const char* c : kCampos) {
      // The fields are padded or cut to 4 characters, so only their first four characters are
      // compared.
      lIgual = lIgual && Relleno(d->FieldGet(c).str, 4) == Relleno(r.FieldGet(c).str, 4);
    }
    if (lIgual) {
      g.aPendientes.push_back(nEntrada);
    } else {
      ++g.nOtras;
    }
  }
  return g;
}

namespace {

// The line of the group for the entry, to note its new day.
bool AnotaFecha(TTablaRepite& oRepite, uint32_t nGrupo, uint32_t nEntrada, int32_t nJdn) {
  xb::Dataset& r = *oRepite.oDbf;
  r.SetOrder("Entrada");
  const std::string cClave = QString::number(nEntrada).rightJustified(10, QLatin1Char(' ')).toStdString();
  for (bool lHay = r.Seek(cClave); lHay && !r.Eof(); r.Skip(1)) {
    if (static_cast<uint32_t>(r.FieldGet("ENTRADA").num) != nEntrada) break;
    // Lines of this entry in other groups are left alone.
    if (static_cast<uint32_t>(r.FieldGet("GRUPO").num) != nGrupo) continue;
    r.Edit();
    r.FieldPut("FECHA", xb::Value::Date(nJdn));
    if (r.Update()) return true;
    if (r.Editing()) r.Cancel();
    return false;
  }
  return false;
}

}  // namespace

int REPITEMUEVE(TFrmJornel* oJornel, const TRepiteGrupo& g, int nDias) {
  // A move of zero days changes nothing and returns 0.
  if (g.nGrupo == 0 || nDias == 0) return 0;
  TTablaRepite oRepite(oJornel);
  if (!oRepite.Abre(true)) return 0;
  auto d = Diario(oJornel);
  if (!d) return 0;
  int n = 0;
  for (uint32_t nEntrada : g.aPendientes) {
    d->GoTo(nEntrada);
    if (d->Eof()) continue;
    // Each copy moves from its own date; for example, 10 and 17 March moved by 7 become 17 and 24
    // March.
    const QDate dNueva = JDNTODATE(d->FieldGet("FECHA").jdn).addDays(nDias);
    const QString cTecnico = xb::qt::FromAnsi(d->FieldGet("CONTROLA").str).trimmed();
    // The copy keeps its technician. The first move that fails stops the rest.
    if (JORNELMUEVE(oJornel, nEntrada, dNueva, cTecnico, false) == 0) break;
    // The line takes the new day, so REPITEGRUPO still finds the moved copy unchanged.
    AnotaFecha(oRepite, g.nGrupo, nEntrada, DATETOJDN(dNueva));
    ++n;
  }
  return n;
}

int REPITEBORRA(TFrmJornel* oJornel, const TRepiteGrupo& g) {
  TTablaRepite oRepite(oJornel);
  if (!oRepite.Abre(true)) return 0;
  auto d = Diario(oJornel);
  if (!d) return 0;
  int n = 0;
  for (uint32_t nEntrada : g.aPendientes) {
    d->GoTo(nEntrada);
    // Entries already gone are skipped and not counted.
    if (d->Eof() || d->Deleted()) continue;
    // The first deletion refused stops the rest; n counts those deleted before it.
    if (!BORRAJORNEL(d.get())) break;
    ++n;
    // Its line goes too: the record will hold another entry one day.
    xb::Dataset& r = *oRepite.oDbf;
    r.SetOrder("Entrada");
    const std::string cClave = QString::number(nEntrada).rightJustified(10, QLatin1Char(' ')).toStdString();
    for (bool lHay = r.Seek(cClave); lHay && !r.Eof();) {
      if (static_cast<uint32_t>(r.FieldGet("ENTRADA").num) != nEntrada) break;
      if (static_cast<uint32_t>(r.FieldGet("GRUPO").num) == g.nGrupo) {
        r.Delete();
      } else {
        r.Skip(1);
      }
    }
  }
  if (oJornel->oBrowse != nullptr) oJornel->oBrowse->Refresh();
  return n;
}

// ------------------------------------------------------------------ commands

namespace {

QString Anotaciones(int n) {
  return n == 1 ? QStringLiteral("1 anotación") : QStringLiteral("%1 anotaciones").arg(n);
}

// The group of the entry, or the reason there is nothing to do (told).
bool Grupo(TFrmJornel* oJornel, uint32_t nRecno, TRepiteGrupo* g) {
  *g = REPITEGRUPO(oJornel, nRecno);
  if (g->nGrupo == 0) {
    ERROR(QString::fromUtf8("La anotación no pertenece a ninguna repetición"));
    return false;
  }
  if (g->aPendientes.empty()) {
    ERROR(QString::fromUtf8("La repetición no tiene anotaciones pendientes sin cambios"));
    return false;
  }
  return true;
}

}  // namespace

void MNUREPETIR(TFrmJornel* oJornel, uint32_t nRecno) {
  if (oJornel == nullptr || nRecno == 0) return;
  TFrmRepetir oForm(oJornel, nRecno);
  if (!oForm.lValida) return;
  oForm.exec();
}

void MNUREPETICIONMUEVE(TFrmJornel* oJornel, uint32_t nRecno) {
  TRepiteGrupo g;
  if (oJornel == nullptr || !Grupo(oJornel, nRecno, &g)) return;
  bool lOk = false;
  const int nDias = QInputDialog::getInt(
      oJornel->window(), QString::fromUtf8("Mover la repetición"),
      QString::fromUtf8("Días que se mueven las %1 pendientes sin cambios\n(negativo: hacia atrás):")
          .arg(Anotaciones(static_cast<int>(g.aPendientes.size()))),
      7, -366, 366, 1, &lOk);
  if (!lOk || nDias == 0) return;
  const int n = REPITEMUEVE(oJornel, g, nDias);
  MSGAVISO(QStringLiteral("Se han movido ") + Anotaciones(n));
}

void MNUREPETICIONBORRA(TFrmJornel* oJornel, uint32_t nRecno) {
  TRepiteGrupo g;
  if (oJornel == nullptr || !Grupo(oJornel, nRecno, &g)) return;
  QString cPregunta = QString::fromUtf8("¿Borrar las %1 pendientes sin cambios de la repetición?")
                          .arg(Anotaciones(static_cast<int>(g.aPendientes.size())));
  // The question also says how many copies are done or changed and so are kept.
  if (g.nOtras > 0) cPregunta += QString::fromUtf8("\nLas realizadas o modificadas (%1) no se borran.").arg(g.nOtras);
  if (!MSGBORRAR(cPregunta)) return;
  const int n = REPITEBORRA(oJornel, g);
  MSGAVISO(QStringLiteral("Se han borrado ") + Anotaciones(n));
}
