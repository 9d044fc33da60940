/*
 * Builds the planning board's week from the diary and tells when it has gone stale. TPlanTablas
 * opens its own copies of the tables under separate aliases. Lee walks the diary in day order from
 * Monday to Sunday and drops each entry into a [technician row][day] cell of a TPlanSemana. Lee
 * records the combined index stamp and the bytes of every record it read, which Caducado later
 * compares against. Abre must succeed before Lee reads any entries. The lookups of TPlanSemana
 * only read the built grid and give an empty cell, -1 or false outside it.
 */
#include "diary/plan_semana.h"

#include <QStringList>
#include <algorithm>
#include <map>

#include "data/abre_datos.h"
#include "data/code_text.h"
#include "data/file_dat.h"
#include "diary/jornel_conflictos.h"
#include "diary/jornel_text.h"
#include "lib/config.h"
#include "lib/date_input.h"
#include "qt/text_codec.h"

namespace {

// Fields come in the ANSI code page and padded with blanks; trimming lets a padded code compare
// equal to the catalogue's code.
QString Texto(const std::string& c) { return xb::qt::FromAnsi(c).trimmed(); }

// Has static lifetime, so Celda can hand out a reference to it for any out-of-range cell and
// callers can loop without checking bounds.
const std::vector<TPlanCita> kVacia;

// The text of an entry in its cell: time, farm or event with its name, job.
QString TextoCita(const TPlanCita& c, const QString& cEvento, const QString& cTrabajo) {
  QStringList aPartes;
  if (!c.cHora.isEmpty()) aPartes << c.cHora;
  // EVENTOTXT puts two blanks between the code and the name; one is enough here.
  QString cQue = cEvento;
  // A single pass, so "AB  Hermanos" becomes "AB Hermanos".
  cQue.replace(QStringLiteral("  "), QStringLiteral(" "));
  if (!cTrabajo.isEmpty()) cQue += (cQue.isEmpty() ? QString() : QStringLiteral(", ")) + cTrabajo;
  // Keeps the cell from showing a bare time when both codes are blank.
  if (cQue.isEmpty()) cQue = QStringLiteral("(sin ganadería ni trabajo)");
  aPartes << cQue;
  return aPartes.join(QLatin1Char(' '));
}

}  // namespace

// ------------------------------------------------------------------ the week

const std::vector<TPlanCita>& TPlanSemana::Celda(int nFila, int nDia) const {
  if (nFila < 0 || nFila >= static_cast<int>(aCeldas.size())) return kVacia;
  const auto& aFila = aCeldas[static_cast<size_t>(nFila)];
  if (nDia < 0 || nDia >= static_cast<int>(aFila.size())) return kVacia;
  return aFila[static_cast<size_t>(nDia)];
}

// Linear search on the trimmed code. "" finds the "Sin técnico" row, whose code is empty.
int TPlanSemana::Fila(const QString& cTecnico) const {
  const QString c = cTecnico.trimmed();
  for (size_t i = 0; i < aFilas.size(); ++i) {
    if (aFilas[i].cTecnico == c) return static_cast<int>(i);
  }
  return -1;
}

int TPlanSemana::Dia(const QDate& dFecha) const {
  for (size_t i = 0; i < aDias.size(); ++i) {
    if (aDias[i].dFecha == dFecha) return static_cast<int>(i);
  }
  return -1;
}

// Scans rows, then days, then entries, and stops at the first entry with that record number;
// nIndice is filled only when given.
bool TPlanSemana::Busca(uint32_t nRecno, int* nFila, int* nDia, int* nIndice) const {
  for (size_t f = 0; f < aCeldas.size(); ++f) {
    for (size_t d = 0; d < aCeldas[f].size(); ++d) {
      const auto& aCitas = aCeldas[f][d];
      for (size_t i = 0; i < aCitas.size(); ++i) {
        if (aCitas[i].nRecno != nRecno) continue;
        *nFila = static_cast<int>(f);
        *nDia = static_cast<int>(d);
        if (nIndice != nullptr) *nIndice = static_cast<int>(i);
        return true;
      }
    }
  }
  return false;
}

// The first three letters of DIA's weekday name, then day and month.
QString PLANDIA(const QDate& dFecha) {
  return DIA(dFecha).left(3) + QLatin1Char(' ') + dFecha.toString(QStringLiteral("dd/MM"));
}

QString PLANTITULO(const TPlanSemana& s) {
  if (s.aDias.empty()) return {};
  // The last column shown, which is Saturday or, when Sunday shows, Sunday.
  const QDate dFin = s.aDias.back().dFecha;
  return QStringLiteral("Semana del lunes %1 al %2 %3")
      .arg(DTOC2(s.dLunes), DIA(dFin).toLower(), DTOC2(dFin));
}

// ---------------------------------------------------------------- the tables

TPlanTablas::TPlanTablas() {
  // oDbfJornel and oDbfCruce both open the JORNEL file; the aliases come out as "PLNJORNEL",
  // "PLNCRUCEJORNEL", "PLNVET" and so on.
  const std::pair<xb::Dataset*, const char*> aTablas[] = {
      {&oDbfJornel, "JORNEL"},       {&oDbfCruce, "JORNEL"},    {&oDbfControlador, "VET"},
      {&oDbfGanaderia, "GANADERIA"}, {&oDbfGanBaja, "GANBAJA"}, {&oDbfEvento, "EVENTO"},
      {&oDbfTrabajo, "TRABAJO"},     {&oDbfFiesta, "FIESTA"},
  };
  for (const auto& [oDbf, cAlias] : aTablas) {
    const TFileDat dat = FILEDAT(cAlias);
    oDbf->table = dat.cFileDat;
    oDbf->process = "PLANIFICACION";
    // Aliases of their own: the day view of this seat has the same tables open.
    oDbf->alias = std::string(oDbf == &oDbfCruce ? "PLNCRUCE" : "PLN") + cAlias;
    const std::string cIndice = dat.cFileInd;
    // The index path is captured by value because dat goes out of scope when the loop moves on.
    oDbf->on_open = [cIndice](xb::Dataset& d) { return d.AddIndex(cIndice); };
  }
}

TPlanTablas::~TPlanTablas() { oDataSource.CloseAll(); }

bool TPlanTablas::Abre() {
  // The catalogues' Open results are ignored: a closed catalogue is later skipped through its
  // active() check.
  for (xb::Dataset* d : {&oDbfControlador, &oDbfGanaderia, &oDbfGanBaja, &oDbfEvento, &oDbfTrabajo, &oDbfFiesta}) {
    d->Open();
  }
  // The diary must open with its "Fecha" order. Otherwise it is closed again, so active() stays
  // false, and cError gets the opening messages one per line, or a fixed text when there are none.
  if (!oDbfJornel.Open() || !oDbfJornel.SetOrder("Fecha")) {
    cError = FALLOAPERTURA(oDbfJornel).join(QLatin1Char('\n'));
    if (cError.isEmpty()) cError = QStringLiteral("Error abriendo Jornel.dat");
    oDbfJornel.Close();
    return false;
  }
  // The second diary handle is optional; it is closed again if its order cannot be set.
  if (oDbfCruce.Open() && !oDbfCruce.SetOrder("Fecha")) oDbfCruce.Close();
  return true;
}

// Folds each change stamp as n*31+stamp, so the order of the tables matters, and a closed table
// counts as 0. oDbfCruce is left out: it is the same file as oDbfJornel.
uint64_t TPlanTablas::Sello() {
  uint64_t n = 0;
  for (xb::Dataset* d : {&oDbfJornel, &oDbfControlador, &oDbfFiesta, &oDbfGanaderia, &oDbfGanBaja, &oDbfEvento,
                         &oDbfTrabajo}) {
    n = n * 31 + (d->active() ? d->ChangeStamp() : 0);
  }
  return n;
}

// Gives false while the diary is closed. A moved stamp answers at once; otherwise each record read
// is fetched again by number, and one that cannot be read or has other bytes counts as a change.
bool TPlanTablas::Caducado(const TPlanSemana& s) {
  if (!oDbfJornel.active()) return false;
  if (Sello() != nSello_) return true;
  xb::DbfTable* oTabla = oDbfJornel.dbf();
  std::string cRegistro;
  for (const auto& [nRecno, cBytes] : s.aLeidos) {
    if (!oTabla->ReadRecord(nRecno, &cRegistro).ok() || cRegistro != cBytes) return true;
  }
  return false;
}

TPlanSemana TPlanTablas::Lee(const QDate& dDia, bool lFiltro) {
  TPlanSemana s;
  s.lFiltro = lFiltro;
  // dayOfWeek runs from 1 for Monday to 7 for Sunday: a Thursday (4) goes back 3 days.
  s.dLunes = dDia.addDays(1 - dDia.dayOfWeek());
  const QDate dDomingo = s.dLunes.addDays(6);
  // The stamp is taken before any reading, so a change made during the read still differs at the
  // next Caducado.
  nSello_ = Sello();

  // Rows: the catalogue's technicians in code order.
  if (oDbfControlador.active()) {
    // The catalogue gives one row per non-blank code, in the order of its index.
    for (oDbfControlador.GoTop(); !oDbfControlador.Eof(); oDbfControlador.Skip(1)) {
      const QString cCodigo = Texto(oDbfControlador.FieldGet("CODIGO").str);
      if (cCodigo.isEmpty()) continue;
      s.aFilas.push_back({cCodigo, Texto(oDbfControlador.FieldGet("NOMBRE").str)});
    }
  }

  // The week's entries, in day and time order.
  std::vector<TPlanCita> aCitas;
  if (oDbfJornel.active()) {
    const TTablasConflicto oReglas{&oDbfCruce,   &oDbfGanaderia, &oDbfGanBaja,
                                   &oDbfEvento,  &oDbfTrabajo,   &oDbfFiesta,
                                   &oDbfControlador};
    const int32_t nHasta = DATETOJDN(dDomingo);
    xb::Dataset& j = oDbfJornel;
    for (j.Seek(DATETODTOS(s.dLunes), true); !j.Eof(); j.Skip(1)) {
      const int32_t nJdn = j.FieldGet("FECHA").jdn;
      if (nJdn > nHasta) break;
      // Every record in the week is remembered, even one the filter hides, so a change to its
      // state also makes the week stale.
      s.aLeidos.emplace_back(j.RecNo(), j.RecordBytes());
      const std::string cEstado = j.FieldGet("ESTADO").str;
      TPlanCita c;
      // An empty state reads as ' ', which is pending.
      c.cEstado = cEstado.empty() ? ' ' : cEstado[0];
      // Only done ('R') and cancelled ('C') entries are dropped; 'T' entries stay on the board.
      if (lFiltro && (c.cEstado == 'R' || c.cEstado == 'C')) continue;
      c.nRecno = j.RecNo();
      c.nJdn = nJdn;
      c.cHora = SHOWHORA(Texto(j.FieldGet("HORA").str));
      c.cEvento = Texto(j.FieldGet("EVENTO").str);
      c.cTrabajo = Texto(j.FieldGet("TRABAJO").str);
      c.cTecnico = Texto(j.FieldGet("CONTROLA").str);
      const QString cTrabajo = TRABAJOTXT(c.cTrabajo, &oDbfTrabajo);
      c.cTexto = TextoCita(c, EVENTOTXT(&j, &oDbfGanaderia, &oDbfGanBaja, &oDbfEvento),
                           cTrabajo.isEmpty() ? c.cTrabajo : cTrabajo);
      // The rules look things up through oDbfCruce and the catalogues, so the walk's position on j
      // is not disturbed.
      c.cConflicto = CONFLICTOS(j, oReglas);
      aCitas.push_back(std::move(c));
    }
  }

  // Codes the catalogue lacks get a row of their own: an entry is never left out.
  for (const TPlanCita& c : aCitas) {
    // A missing code is inserted before the first row whose code sorts after it: with rows "A" and
    // "C", code "B" goes between them.
    if (!c.cTecnico.isEmpty() && s.Fila(c.cTecnico) < 0) {
      auto it = std::find_if(s.aFilas.begin(), s.aFilas.end(),
                             [&](const TPlanFila& f) { return f.cTecnico > c.cTecnico; });
      s.aFilas.insert(it, {c.cTecnico, QString()});
    }
  }
  s.aFilas.push_back({QString(), QString::fromUtf8("Sin técnico")});

  // Sunday gets a column only when an entry kept after the filter falls on it.
  const bool lDomingo = std::any_of(aCitas.begin(), aCitas.end(),
                                    [&](const TPlanCita& c) { return JDNTODATE(c.nJdn) == dDomingo; });
  for (QDate d = s.dLunes; d <= dDomingo; d = d.addDays(1)) {
    if (d == dDomingo && !lDomingo) break;
    const int32_t nJdn = DATETOJDN(d);
    s.aDias.push_back({d, ESFESTIVO(&oDbfFiesta, nJdn), NOMBREFIESTA(&oDbfFiesta, nJdn)});
  }

  s.aCeldas.assign(s.aFilas.size(), std::vector<std::vector<TPlanCita>>(s.aDias.size()));
  // By now every entry's code has a row, and a blank code maps to the last row, "Sin técnico".
  std::map<QString, int> aFila;
  for (size_t i = 0; i < s.aFilas.size(); ++i) aFila[s.aFilas[i].cTecnico] = static_cast<int>(i);
  for (TPlanCita& c : aCitas) {
    // Days counted from Monday: a Wednesday entry gives 2.
    const int nDia = static_cast<int>(JDNTODATE(c.nJdn).toJulianDay() - s.dLunes.toJulianDay());
    if (nDia < 0 || nDia >= static_cast<int>(s.aDias.size())) continue;  // blank dates sort first
    s.aCeldas[static_cast<size_t>(aFila[c.cTecnico])][static_cast<size_t>(nDia)].push_back(std::move(c));
    // Counts only the entries actually placed in a cell.
    ++s.nCitas;
  }
  return s;
}
