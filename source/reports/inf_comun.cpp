/*
 * Opens and reads the diary tables the reports share, checks their codes and dates, and runs one
 * report on the column printer. TInfTablas gives each of its six datasets a table, an alias
 * starting with INF and an index added on open. Abre opens them all, requires only the diary, and
 * opens the notes store early when its file exists. The reading helpers all read the diary's
 * current record, so they mean something only after a positioning call such as VeAlDia or inside
 * PendientesTecnico's walk. INFEJECUTA builds the engine from the destination set by SETINFDESTINO
 * and turns the way the body ended into a TInfResultado.
 */
#include "reports/inf_comun.h"

#include <QLineEdit>

#include "data/abre_datos.h"
#include "data/code_text.h"
#include "data/file_dat.h"
#include "data/notes_store.h"
#include "diary/jornel_text.h"
#include "lib/config.h"
#include "lib/date_input.h"
#include "lib/qk_messages.h"
#include "lib/qk_printer.h"
#include "lib/qk_prn.h"
#include "port/path.h"
#include "qt/text_codec.h"

namespace {

// Only trailing spaces are removed: "AB  " gives "AB", and leading blanks stay.
std::string SinBlancos(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A function-local static, so every report uses the same destination until SETINFDESTINO replaces
// it.
TInfDestino& Destino() {
  static TInfDestino oDestino;
  return oDestino;
}

// The name field of the record a code lookup stands on.
QString Nombre(xb::Dataset& d, const char* cCampo) {
  return xb::qt::FromAnsi(SinBlancos(d.FieldGet(cCampo).str));
}

// A code shorter than the key matches the first key that begins with it.
bool Busca(xb::Dataset& d, const QString& cCodigo) {
  // A closed table finds nothing, so its codes read as nonexistent.
  return d.active() && d.Seek(xb::qt::ToAnsi(cCodigo));
}

// An empty code clears both outputs and passes. Any other code is written back trimmed and padded
// before the lookup, even when the lookup then fails.
QString CompruebaCodigo(xb::Dataset& d, QString* cCodigo, QString* cNombre, const char* cMensaje) {
  cNombre->clear();
  QString c = cCodigo->trimmed();
  if (c.isEmpty()) {
    cCodigo->clear();
    return {};
  }
  // One character gets a leading zero: " 7 " becomes "07".
  if (c.size() == 1) c.prepend(QLatin1Char('0'));
  *cCodigo = c;
  if (!Busca(d, c)) return QString::fromUtf8(cMensaje);
  *cNombre = Nombre(d, "NOMBRE");
  return {};
}

}  // namespace

// ------------------------------------------------------------------ the tables

TInfTablas::TInfTablas() {
  const std::pair<xb::Dataset*, const char*> aTablas[] = {
      {&oDbfJornel, "JORNEL"},       {&oDbfTrabajo, "TRABAJO"}, {&oDbfControlador, "VET"},
      {&oDbfGanaderia, "GANADERIA"}, {&oDbfGanBaja, "GANBAJA"}, {&oDbfEvento, "EVENTO"},
  };
  for (const auto& [oDbf, cAlias] : aTablas) {
    const TFileDat dat = FILEDAT(cAlias);
    oDbf->table = dat.cFileDat;
    // An alias of its own: the day view of this seat has the same tables open.
    oDbf->alias = std::string("INF") + cAlias;
    const std::string cIndice = dat.cFileInd;
    // The index name is captured by value because dat does not outlive the constructor.
    oDbf->on_open = [cIndice](xb::Dataset& d) { return d.AddIndex(cIndice); };
  }
}

TInfTablas::~TInfTablas() {
  // The notes handle is closed before the data source closes its tables.
  if (oNotas_) REDDBTCIERRA(oNotas_.get());
  oDataSource.CloseAll();
}

bool TInfTablas::Abre() {
  // A catalogue's open result is not checked; one that fails stays closed.
  for (xb::Dataset* d : {&oDbfTrabajo, &oDbfControlador, &oDbfGanaderia, &oDbfGanBaja, &oDbfEvento}) {
    d->Open();
  }
  if (!oDbfJornel.Open()) {
    cError = FALLOAPERTURA(oDbfJornel).join(QLatin1Char('\n'));
    return false;
  }
  // Date order is what VeAlDia and the pending report's walk expect.
  oDbfJornel.SetOrder("Fecha");
  // The notes are opened now: a store that cannot be read must not print entries as if
  // they had none. The diary is closed again, so that the dialogs refuse to print as
  // they do when the diary itself cannot be opened.
  if (xb::port::Exists(xb::port::ResolveCase("Notas.dat"))) {
    // The flag is set first, so Notas never opens the store a second time.
    lNotasAbiertas_ = true;
    oNotas_ = REDDBTABRE("Notas.Dat", "Notas.ind");
    if (oNotas_->oTable == nullptr) {
      oNotas_.reset();
      oDbfJornel.Close();
      cError = FALLONOTAS().join(QLatin1Char('\n'));
      if (cError.isEmpty()) cError = QStringLiteral("No se puede abrir el fichero de notas");
      return false;
    }
  }
  return true;
}

// Every string field is read through here, so a blank field reads as "".
std::string TInfTablas::Campo(const char* cCampo) { return SinBlancos(oDbfJornel.FieldGet(cCampo).str); }

QString TInfTablas::Evento() {
  return EVENTOTXT(&oDbfJornel, &oDbfGanaderia, &oDbfGanBaja, &oDbfEvento);
}

QString TInfTablas::Trabajo() {
  // The raw code, two blanks and what TRABAJOTXT gives: "05" gives "05  " followed by that text.
  const QString cCodigo = xb::qt::FromAnsi(oDbfJornel.FieldGet("TRABAJO").str);
  return cCodigo + QStringLiteral("  ") + TRABAJOTXT(cCodigo, &oDbfTrabajo);
}

QString TInfTablas::Tecnico() {
  return TECNICOTXT(xb::qt::FromAnsi(oDbfJornel.FieldGet("CONTROLA").str), &oDbfControlador);
}

QString TInfTablas::Numero() { return NTRIM0(oDbfJornel.FieldGet("NUMERO").num); }

bool TInfTablas::TieneNotas() { return !Campo("NOTAS").empty(); }

QString TInfTablas::Notas() {
  // One handle on the store for the whole report: a note is read as LEETXTNOTAS reads
  // it, without opening the table again for every entry.
  if (!lNotasAbiertas_) {
    // Opened once, on the first note read, when Abre left it unopened.
    lNotasAbiertas_ = true;
    oNotas_ = REDDBTABRE("Notas.Dat", "Notas.ind");
  }
  return xb::qt::FromAnsi(REDDBTLEE(oNotas_.get(), oDbfJornel.FieldGet("NOTAS").str));
}

TInfTablas::TFicha TInfTablas::Ficha() {
  TFicha f;
  f.cCodigo = xb::qt::FromAnsi(Campo("EVENTO"));
  // EVENTOFICHA gives the table that holds the entry's code, or null when none does; then only the
  // code is set.
  xb::Dataset* d = EVENTOFICHA(&oDbfJornel, &oDbfGanaderia, &oDbfGanBaja, &oDbfEvento);
  if (d == nullptr) return f;
  // Any table other than the events one counts as a farm, whether current or retired.
  f.lGanaderia = d != &oDbfEvento;
  // A field the table lacks reads empty instead of failing.
  auto bCampo = [d](const char* cCampo) { return d->FieldPos(cCampo) < 0 ? QString() : Nombre(*d, cCampo).trimmed(); };
  if (!f.lGanaderia) {
    f.cNombre = bCampo("NOMBRE");
    return f;
  }
  f.cNombre = bCampo("GANADERO");
  f.cDireccion = bCampo("DIRECCION");
  f.cPoblacion = bCampo("POBLACION");
  f.cTelefono = bCampo("TELEFONO");
  return f;
}

int TInfTablas::PendientesTecnico(const QString& cTecnico, const QDate& dDesde, const QDate& dHasta,
                                  const std::function<void()>& bCada) {
  const std::string cTrim = xb::qt::ToAnsi(cTecnico.trimmed());
  // A code longer than two characters cannot match the two-wide key, so no walk is made and bCada
  // never runs.
  if (cTrim.empty() || cTrim.size() > 2 || !dDesde.isValid() || !dHasta.isValid()) return 0;
  std::string cCodigo = cTrim;
  // The key is the code padded to two, then the day as DTOS. A soft seek lands on the first entry
  // at or after dDesde.
  cCodigo.resize(2, ' ');
  const int32_t nHasta = DATETOJDN(dHasta);
  int nEntradas = 0;
  xb::Dataset& d = oDbfJornel;
  // The technician's tag walks only their entries, however large the diary.
  d.SetOrder("Controlador");
  for (d.Seek(cCodigo + DATETODTOS(dDesde), true); !d.Eof(); d.Skip(1)) {
    // The comparison uses the trimmed code because Campo drops trailing blanks. The first entry of
    // another technician or after dHasta ends the walk.
    if (Campo("CONTROLA") != cTrim || Fecha() > nHasta) break;
    if (!Campo("ESTADO").empty()) continue;
    if (Campo("EVENTO").empty() && Campo("TRABAJO").empty()) continue;
    ++nEntradas;
    bCada();
  }
  // Date order is restored; the record position is wherever the walk stopped.
  d.SetOrder("Fecha");
  return nEntradas;
}

void TInfTablas::VeAlDia(const QDate& dDia) {
  // A soft seek, so a day with no entries lands on the next day that has some.
  oDbfJornel.Seek(DATETODTOS(dDia) + "     ", true);
}

int32_t TInfTablas::Fecha() { return oDbfJornel.FieldGet("FECHA").jdn; }

// ------------------------------------------------------------------ field checks

QString COMPRUEBAFECHA(QString* cTexto) {
  // EDITFECHATEXTO rewrites the text. A text it accepts that is blank gets the second message.
  if (!EDITFECHATEXTO(cTexto)) return QStringLiteral("Fecha incorrecta");
  if (cTexto->trimmed().isEmpty()) return QString::fromUtf8("Ha de indicar la fecha de anotación");
  return {};
}

bool FECHACAMPO(QLineEdit* e) {
  QString cTexto = e->text();
  const QString cError = COMPRUEBAFECHA(&cTexto);
  // The field is set only when the rewrite changed it.
  if (cTexto != e->text()) e->setText(cTexto);
  if (cError.isEmpty()) return true;
  ERROR(cError);
  return false;
}

QString COMPRUEBAEVENTO(TInfTablas& o, const QString& cCodigo, QString* cNombre) {
  cNombre->clear();
  const QString c = cCodigo.trimmed();
  if (c.isEmpty()) return {};
  // Farms, then retired farms, then events; the first table that finds the code gives the name.
  if (Busca(o.oDbfGanaderia, c)) {
    *cNombre = Nombre(o.oDbfGanaderia, "GANADERO");
  } else if (Busca(o.oDbfGanBaja, c)) {
    *cNombre = Nombre(o.oDbfGanBaja, "GANADERO");
  } else if (Busca(o.oDbfEvento, c)) {
    *cNombre = Nombre(o.oDbfEvento, "NOMBRE");
  } else {
    return QString::fromUtf8("Código de evento inexistente");
  }
  return {};
}

QString COMPRUEBATRABAJO(TInfTablas& o, QString* cCodigo, QString* cNombre) {
  return CompruebaCodigo(o.oDbfTrabajo, cCodigo, cNombre, "Código de trabajo inexistente");
}

QString COMPRUEBATECNICO(TInfTablas& o, QString* cCodigo, QString* cNombre) {
  return CompruebaCodigo(o.oDbfControlador, cCodigo, cNombre, "Código de técnico inexistente");
}

// ------------------------------------------------------------------ running

void SETINFDESTINO(TInfDestino oDestino) { Destino() = std::move(oDestino); }

TInfSalida INFEJECUTA(bool lApaisado, const std::function<bool(TQkPrn&)>& bCuerpo) {
  // Portrait again however the report ends, an unexpected failure included.
  struct TVertical {
    // The destructor returns the printer to portrait on every exit from INFEJECUTA, exceptions
    // included.
    ~TVertical() { PRNORIENTACION(1); }
  } oVertical;
  // Landscape is set before the engine is made, so the engine is created with that orientation.
  if (lApaisado) PRNORIENTACION(2);

  const TInfDestino& d = Destino();
  std::unique_ptr<TQkPrn> oPrn = d.bCrea ? d.bCrea() : std::make_unique<TQkPrn>();
  TInfSalida oSalida;
  bool lCerrado = false;
  // PRNBLOQUE gives false when CancelPrint cut the body short; lCerrado then stays false.
  const bool lEntero = PRNBLOQUE([&] {
    SETPRNDEF(*oPrn);
    lCerrado = bCuerpo(*oPrn);
  });
  if (!lEntero) {
    oSalida.cMensaje = oPrn->cError;
    // An empty message means the user cancelled, kSinDatos means there was nothing to print, and
    // any other message is an error.
    oSalida.nResultado = oPrn->cError.isEmpty() ? TInfResultado::kCancelado
                         : oPrn->cError == kSinDatos ? TInfResultado::kSinDatos
                                                     : TInfResultado::kError;
  } else if (!lCerrado) {
    // The body ran to its end, but ClosePrint did not finish the document.
    oSalida.cMensaje = oPrn->cError;
    oSalida.nResultado = TInfResultado::kError;
  } else {
    oSalida.nResultado = TInfResultado::kImpreso;
  }
  oSalida.nPaginas = oPrn->nPagina - 1;
  // bFin sees the engine whatever the result, before the engine is destroyed.
  if (d.bFin) d.bFin(*oPrn);
  return oSalida;
}
