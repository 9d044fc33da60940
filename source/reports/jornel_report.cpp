// jornel-report: the reports of the diary in the working directory written straight to
// a file by the very code the dialogs run (same pages, same page breaks), without a
// display: the pending-work report, a general report, a technician's week sheet (PDF),
// a technician's calendar (iCalendar) and the list of the day view for a span of days
// (CSV), for offices that schedule them.
//
//   jornel-report pendientes --hasta DD/MM/AA --pdf FILE
//   jornel-report general --desde DD/MM/AA --hasta DD/MM/AA [--evento XX]
//       [--trabajo NN] [--tecnico NN] [--estado P|R|C|T|todos] [--notas si|no]
//       [--insemina] --pdf FILE
//   jornel-report semana --tecnico NN --dia DD/MM/AA --pdf FILE
//   jornel-report ical --tecnico NN --desde DD/MM/AA --hasta DD/MM/AA --ics FILE
//   jornel-report csv --desde DD/MM/AA --hasta DD/MM/AA --csv FILE
//   jornel-report planificacion --dia DD/MM/AA --pdf FILE
//   jornel-report historial --desde DD/MM/AA --hasta DD/MM/AA [--entrada N] --csv FILE
//
// The options are checked as the dialogs check their fields, with the same messages.
// Exit status: 0 written; 1 "No existen datos con las condiciones indicadas" (no file
// is written); 2 a wrong option; 3 the diary or the file could not be opened or written.
// "--help" or "-h" prints the usage on standard output and exits 0.
// Any message the program's own code would show in a dialog goes to standard error.
// Without --insemina the totals follow "Inseminacion" of the directory's jornel.ini.
#include <QApplication>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <QStackedWidget>

#include <QSaveFile>

#include "data/historial.h"
#include "diary/frm_jornel.h"
#include "diary/historial_texto.h"
#include "diary/jornel_export.h"
#include "diary/plan_semana.h"
#include "lib/app_data.h"
#include "lib/config.h"
#include "lib/date_input.h"
#include "lib/qk_messages.h"
#include "lib/qk_prn.h"
#include "reports/frm_inf_general.h"
#include "reports/frm_inf_pte.h"
#include "reports/frm_inf_semana.h"
#include "reports/inf_comun.h"
#include "reports/inf_planificacion.h"
#include "reports/jornel_ical.h"
#include "qt/text_codec.h"

namespace {

constexpr int kEscrito = 0;
constexpr int kSinDatosSalida = 1;
constexpr int kOpcionMala = 2;
constexpr int kFallo = 3;

const char* const kUso =
    "Uso: jornel-report pendientes --hasta DD/MM/AA --pdf FICHERO\n"
    "     jornel-report general --desde DD/MM/AA --hasta DD/MM/AA [--evento XX]\n"
    "         [--trabajo NN] [--tecnico NN] [--estado P|R|C|T|todos] [--notas si|no]\n"
    "         [--insemina] --pdf FICHERO\n"
    "     jornel-report semana --tecnico NN --dia DD/MM/AA --pdf FICHERO\n"
    "     jornel-report ical --tecnico NN --desde DD/MM/AA --hasta DD/MM/AA --ics FICHERO\n"
    "     jornel-report csv --desde DD/MM/AA --hasta DD/MM/AA --csv FICHERO\n"
    "     jornel-report planificacion --dia DD/MM/AA --pdf FICHERO\n"
    "     jornel-report historial --desde DD/MM/AA --hasta DD/MM/AA [--entrada N] --csv FICHERO\n";

int Dice(const QString& cTexto, int nSalida) {
  std::fprintf(stderr, "%s\n", cTexto.toLocal8Bit().constData());
  return nSalida;
}

// Asked for: the usage on standard output, and success.
bool PideAyuda(const QString& cArg) {
  if (cArg != QLatin1String("--help") && cArg != QLatin1String("-h")) return false;
  std::fputs(kUso, stdout);
  return true;
}

int Uso(const QString& cMotivo) {
  std::fprintf(stderr, "%s\n%s", cMotivo.toLocal8Bit().constData(), kUso);
  return kOpcionMala;
}

// A date option as the date fields take it; false after saying why.
bool LeeFecha(const std::map<QString, QString>& aOpc, const char* cNombre, QDate* dFecha) {
  auto it = aOpc.find(QString::fromLatin1(cNombre));
  QString cTexto = it == aOpc.end() ? QString() : it->second;
  const QString cError = COMPRUEBAFECHA(&cTexto);
  if (!cError.isEmpty()) {
    Dice(cError, kOpcionMala);
    return false;
  }
  *dFecha = TEXTTODATE(cTexto);
  return true;
}

int Resultado(const TInfSalida& s, const QString& cPdf, const char* cUna = "página",
              const char* cVarias = "páginas") {
  switch (s.nResultado) {
    case TInfResultado::kImpreso:
      std::printf("%s: %d %s\n", cPdf.toLocal8Bit().constData(), s.nPaginas, s.nPaginas == 1 ? cUna : cVarias);
      return kEscrito;
    case TInfResultado::kSinDatos:
      return Dice(s.cMensaje, kSinDatosSalida);
    default:
      return Dice(s.cMensaje.isEmpty() ? QStringLiteral("No se ha podido escribir ") + cPdf : s.cMensaje, kFallo);
  }
}

// A technician's code as the dialogs check it; false after saying why.
bool LeeTecnico(TInfTablas& oTablas, std::map<QString, QString>& aOpc, QString* cTecnico, QString* cNombre) {
  *cTecnico = aOpc.count("tecnico") ? aOpc["tecnico"].toUpper().trimmed() : QString();
  if (cTecnico->isEmpty()) {
    Uso(QStringLiteral("Falta --tecnico NN"));
    return false;
  }
  if (cTecnico->size() > 2) {
    Uso(QStringLiteral("Un código tiene a lo sumo dos caracteres: ") + *cTecnico);
    return false;
  }
  const QString cError = COMPRUEBATECNICO(oTablas, cTecnico, cNombre);
  if (!cError.isEmpty()) {
    Dice(cError, kOpcionMala);
    return false;
  }
  return true;
}

// The day view's list for the span, as the program's own page builds it.
int Csv(const QDate& dDesde, const QDate& dHasta, const QString& cCsv, bool lInsemina) {
  // The page shows the insemination columns as the program would in this directory.
  AppData().lInsemina = lInsemina;
  QStackedWidget oPaginas;
  auto* oPagina = new TFrmJornel;
  oPagina->New(&oPaginas);
  if (!oPagina->oDbfJornel->active()) return Dice(QStringLiteral("Error abriendo Jornel.dat"), kFallo);
  const TFrmJornel::TLimites l = TFrmJornel::LimitesPeriodo(dDesde, dHasta);
  oPagina->oDbfJornel->SetScope(l.cDesde, l.cHasta);
  QString cError;
  const int n = JORNELCSV(oPagina, cCsv, &cError);
  if (n < 0) return Dice(cError, kFallo);
  if (n == 0) return Dice(kSinDatos, kSinDatosSalida);
  std::printf("%s: %d %s\n", cCsv.toLocal8Bit().constData(), n, n == 1 ? "anotación" : "anotaciones");
  return kEscrito;
}

// The history's lines written from one day to another, oldest first, in the day
// view's words and with the day view's CSV conventions.
int Historial(TInfTablas& oTablas, const QDate& dDesde, const QDate& dHasta, uint32_t nEntrada,
              const QString& cCsv) {
  std::string cError;
  const std::vector<THistLinea> aLineas = HISTLINEAS(static_cast<int32_t>(dDesde.toJulianDay()),
                                                     static_cast<int32_t>(dHasta.toJulianDay()),
                                                     nEntrada, "", &cError);
  if (!cError.empty()) return Dice(QString::fromStdString(cError), kFallo);
  if (aLineas.empty()) return Dice(QStringLiteral("No existen datos con las condiciones indicadas"), kSinDatosSalida);
  const THistCatalogos oCat{&oTablas.oDbfGanaderia, &oTablas.oDbfGanBaja, &oTablas.oDbfEvento,
                            &oTablas.oDbfTrabajo, &oTablas.oDbfControlador};
  QString cTexto = CSVFILA({QStringLiteral("Fecha"), QStringLiteral("Hora"), QStringLiteral("Usuario"),
                            QStringLiteral("Entrada"), QStringLiteral("Vida"), QStringLiteral("Cambio"),
                            QStringLiteral("Columna"), QStringLiteral("Antes"),
                            QString::fromUtf8("Después"), QStringLiteral("Confirmado")});
  // The day of each life's entry, for the farm that held a code that day.
  std::map<std::pair<uint32_t, uint32_t>, int32_t> aDia;
  for (const THistLinea& l : aLineas) {
    const auto oVida = std::make_pair(l.nEntrada, l.nVida);
    if (const int32_t n = HISTDIA(l); n != 0) aDia[oVida] = n;
    if (l.nClase == THistClase::kCambio && l.cCampo == "FECHA") xb::ParseDtos(l.cDespues, &aDia[oVida]);
    const int32_t nDia = aDia.count(oVida) ? aDia[oVida] : l.nFecha;
    QString cAntes, cDespues, cColumna;
    switch (l.nClase) {
      case THistClase::kCambio:
        cColumna = HISTCOLUMNA(l.cCampo);
        cAntes = HISTVALOR(l.cCampo, l.cAntes, nDia, oCat);
        cDespues = HISTVALOR(l.cCampo, l.cDespues, nDia, oCat);
        break;
      case THistClase::kBaja:
        cAntes = HISTENTRADATXT(l.cAntes, oCat);
        break;
      default:
        cDespues = HISTENTRADATXT(l.cDespues, oCat);
        break;
    }
    const QString cHora = QString::fromStdString(l.cHora);
    cTexto += CSVFILA({DTOC2(QDate::fromJulianDay(l.nFecha)),
                       cHora.left(2) + QLatin1Char(':') + cHora.mid(2, 2) + QLatin1Char(':') + cHora.mid(4, 2),
                       xb::qt::FromAnsi(l.cUsuario), QString::number(l.nEntrada), QString::number(l.nVida),
                       HISTCLASETXT(l.nClase), cColumna, cAntes, cDespues,
                       l.lConfirmada ? QStringLiteral("S") : QStringLiteral("N")});
  }
  QSaveFile f(cCsv);
  const QByteArray cDatos = QByteArray("\xEF\xBB\xBF") + cTexto.toUtf8();
  if (!f.open(QIODevice::WriteOnly) || f.write(cDatos) != cDatos.size() || !f.commit()) {
    return Dice(QStringLiteral("No se ha podido escribir ") + cCsv, kFallo);
  }
  std::printf("%s: %zu %s\n", cCsv.toLocal8Bit().constData(), aLineas.size(),
              aLineas.size() == 1 ? "línea" : "líneas");
  return kEscrito;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Nobody is there to answer a dialog.
  SETMENSAJESCONSOLA([](const QString& cTexto) { Dice(cTexto, 0); });
  const QStringList aArgs = app.arguments().mid(1);
  if (aArgs.isEmpty()) return Uso(QStringLiteral("Falta el informe: pendientes, general, semana, ical, csv, planificacion o historial"));
  const QString cInforme = aArgs.first();
  if (PideAyuda(cInforme)) return kEscrito;
  const std::map<QString, std::pair<QStringList, QString>> aInformes = {
      {"pendientes", {{"--hasta", "--pdf"}, "pdf"}},
      {"general",
       {{"--desde", "--hasta", "--evento", "--trabajo", "--tecnico", "--estado", "--notas", "--pdf"}, "pdf"}},
      {"semana", {{"--tecnico", "--dia", "--pdf"}, "pdf"}},
      {"ical", {{"--tecnico", "--desde", "--hasta", "--ics"}, "ics"}},
      {"csv", {{"--desde", "--hasta", "--csv"}, "csv"}},
      {"planificacion", {{"--dia", "--pdf"}, "pdf"}},
      {"historial", {{"--desde", "--hasta", "--entrada", "--csv"}, "csv"}},
  };
  const auto itInforme = aInformes.find(cInforme);
  if (itInforme == aInformes.end()) return Uso(QStringLiteral("Informe desconocido: ") + cInforme);
  const bool lGeneral = cInforme == QLatin1String("general");
  const QStringList& aConValor = itInforme->second.first;
  const QString& cSalida = itInforme->second.second;

  std::map<QString, QString> aOpc;
  bool lInsemina = CNFSWITCH(QStringLiteral("Inseminacion"));
  for (int i = 1; i < aArgs.size(); ++i) {
    const QString& a = aArgs[i];
    if (lGeneral && a == QLatin1String("--insemina")) {
      lInsemina = true;
    } else if (aConValor.contains(a)) {
      if (i + 1 >= aArgs.size()) return Uso(QStringLiteral("Falta el valor de ") + a);
      aOpc[a.mid(2)] = aArgs[++i];
    } else if (PideAyuda(a)) {
      return kEscrito;
    } else {
      return Uso(QStringLiteral("Opción desconocida: ") + a);
    }
  }
  const QString cFichero = aOpc.count(cSalida) ? aOpc[cSalida] : QString();
  if (cFichero.isEmpty()) return Uso(QStringLiteral("Falta --") + cSalida + QStringLiteral(" FICHERO"));

  TInfTablas oTablas;
  TInfDestino oDestino;
  oDestino.bCrea = [cFichero] {
    auto oPrn = std::make_unique<TQkPrn>();
    oPrn->lVentanas = false;
    oPrn->cPdf = cFichero;
    return oPrn;
  };
  SETINFDESTINO(oDestino);

  if (cInforme == QLatin1String("pendientes")) {
    QDate dHasta;
    if (!LeeFecha(aOpc, "hasta", &dHasta)) return kOpcionMala;
    if (!oTablas.Abre()) return Dice(oTablas.cError, kFallo);
    return Resultado(INFPTE(oTablas, dHasta, QStringLiteral("Informe anotaciones pendientes")), cFichero);
  }
  if (cInforme == QLatin1String("semana")) {
    QDate dDia;
    if (!LeeFecha(aOpc, "dia", &dDia)) return kOpcionMala;
    if (!oTablas.Abre()) return Dice(oTablas.cError, kFallo);
    QString cTecnico, cNombre;
    if (!LeeTecnico(oTablas, aOpc, &cTecnico, &cNombre)) return kOpcionMala;
    return Resultado(INFSEMANA(oTablas, cTecnico, cNombre, dDia, QString::fromUtf8("Hoja semanal del técnico")),
                     cFichero);
  }
  if (cInforme == QLatin1String("planificacion")) {
    // The board as its window opens it: done and cancelled entries left out.
    QDate dDia;
    if (!LeeFecha(aOpc, "dia", &dDia)) return kOpcionMala;
    TPlanTablas oPlan;
    if (!oPlan.Abre()) return Dice(oPlan.cError, kFallo);
    return Resultado(INFPLANIFICACION(oPlan.Lee(dDia, true), QString::fromUtf8("Planificación semanal")), cFichero);
  }
  if (cInforme == QLatin1String("historial")) {
    QDate dDesde, dHasta;
    if (!LeeFecha(aOpc, "desde", &dDesde) || !LeeFecha(aOpc, "hasta", &dHasta)) return kOpcionMala;
    if (dHasta < dDesde) {
      return Dice(QStringLiteral("La fecha final no puede ser anterior a la inicial"), kOpcionMala);
    }
    uint32_t nEntrada = 0;
    if (aOpc.count("entrada")) {
      bool lOk = false;
      nEntrada = aOpc["entrada"].trimmed().toUInt(&lOk);
      if (!lOk || nEntrada == 0) return Uso(QStringLiteral("Entrada incorrecta: ") + aOpc["entrada"]);
    }
    if (!oTablas.Abre()) return Dice(oTablas.cError, kFallo);
    return Historial(oTablas, dDesde, dHasta, nEntrada, cFichero);
  }
  if (cInforme == QLatin1String("ical") || cInforme == QLatin1String("csv")) {
    QDate dDesde, dHasta;
    if (!LeeFecha(aOpc, "desde", &dDesde) || !LeeFecha(aOpc, "hasta", &dHasta)) return kOpcionMala;
    if (dHasta < dDesde) {
      return Dice(QStringLiteral("La fecha final no puede ser anterior a la inicial"), kOpcionMala);
    }
    if (!oTablas.Abre()) return Dice(oTablas.cError, kFallo);
    if (cInforme == QLatin1String("csv")) return Csv(dDesde, dHasta, cFichero, lInsemina);
    QString cTecnico, cNombre;
    if (!LeeTecnico(oTablas, aOpc, &cTecnico, &cNombre)) return kOpcionMala;
    return Resultado(EXPORTAICAL(oTablas, cTecnico, dDesde, dHasta, cFichero), cFichero, "cita", "citas");
  }

  TInfGeneralFiltro f;
  if (!LeeFecha(aOpc, "desde", &f.dDesde) || !LeeFecha(aOpc, "hasta", &f.dHasta)) return kOpcionMala;
  if (f.dHasta < f.dDesde) return Dice(QStringLiteral("La fecha final no puede ser anterior a la inicial"), kOpcionMala);
  const QString cEstado = aOpc.count("estado") ? aOpc["estado"].toUpper() : QStringLiteral("TODOS");
  const int nEstado = QStringList{"P", "R", "C", "T", "TODOS"}.indexOf(cEstado) + 1;
  if (nEstado == 0) return Uso(QStringLiteral("Estado incorrecto: ") + aOpc["estado"]);
  f.nEstado = nEstado;
  const QString cNotas = aOpc.count("notas") ? aOpc["notas"].toUpper() : QStringLiteral("SI");
  if (cNotas != QLatin1String("SI") && cNotas != QLatin1String("NO")) {
    return Uso(QStringLiteral("Valor de --notas incorrecto: ") + aOpc["notas"]);
  }
  f.lNotas = cNotas == QLatin1String("SI");
  f.lInsemina = lInsemina;
  if (!oTablas.Abre()) return Dice(oTablas.cError, kFallo);
  f.cEvento = aOpc.count("evento") ? aOpc["evento"].toUpper() : QString();
  f.cTrabajo = aOpc.count("trabajo") ? aOpc["trabajo"].toUpper() : QString();
  f.cTecnico = aOpc.count("tecnico") ? aOpc["tecnico"].toUpper() : QString();
  for (const QString& c : {f.cEvento, f.cTrabajo, f.cTecnico}) {
    if (c.size() > 2) return Uso(QStringLiteral("Un código tiene a lo sumo dos caracteres: ") + c);
  }
  QString cError = COMPRUEBAEVENTO(oTablas, f.cEvento, &f.cEventoTxt);
  if (cError.isEmpty()) cError = COMPRUEBATRABAJO(oTablas, &f.cTrabajo, &f.cTrabajoTxt);
  if (cError.isEmpty()) cError = COMPRUEBATECNICO(oTablas, &f.cTecnico, &f.cTecnicoTxt);
  if (!cError.isEmpty()) return Dice(cError, kOpcionMala);
  f.cEvento = f.cEvento.trimmed();
  return Resultado(INFGENERAL(oTablas, f, QStringLiteral("Informe general")), cFichero);
}
