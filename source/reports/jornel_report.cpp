// jornel-report: the pending-work report or a general report of the diary in the
// working directory, written straight to a PDF file by the very report code the
// dialogs run (same pages, same page breaks), without a display.
//
//   jornel-report pendientes --hasta DD/MM/AA --pdf FILE
//   jornel-report general --desde DD/MM/AA --hasta DD/MM/AA [--evento XX]
//       [--trabajo NN] [--tecnico NN] [--estado P|R|C|T|todos] [--notas si|no]
//       [--insemina] --pdf FILE
//
// The options are checked as the dialogs check their fields, with the same messages.
// Exit status: 0 written; 1 "No existen datos con las condiciones indicadas" (no file
// is written); 2 a wrong option; 3 the diary or the file could not be opened or written.
// Without --insemina the totals follow "Inseminacion" of the directory's jornel.ini.
#include <QApplication>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "lib/config.h"
#include "lib/date_input.h"
#include "lib/qk_prn.h"
#include "reports/frm_inf_general.h"
#include "reports/frm_inf_pte.h"
#include "reports/inf_comun.h"

namespace {

constexpr int kEscrito = 0;
constexpr int kSinDatosSalida = 1;
constexpr int kOpcionMala = 2;
constexpr int kFallo = 3;

const char* const kUso =
    "Uso: jornel-report pendientes --hasta DD/MM/AA --pdf FICHERO\n"
    "     jornel-report general --desde DD/MM/AA --hasta DD/MM/AA [--evento XX]\n"
    "         [--trabajo NN] [--tecnico NN] [--estado P|R|C|T|todos] [--notas si|no]\n"
    "         [--insemina] --pdf FICHERO\n";

int Dice(const QString& cTexto, int nSalida) {
  std::fprintf(stderr, "%s\n", cTexto.toLocal8Bit().constData());
  return nSalida;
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

int Resultado(const TInfSalida& s, const QString& cPdf) {
  switch (s.nResultado) {
    case TInfResultado::kImpreso:
      std::printf("%s: %d %s\n", cPdf.toLocal8Bit().constData(), s.nPaginas,
                  s.nPaginas == 1 ? "página" : "páginas");
      return kEscrito;
    case TInfResultado::kSinDatos:
      return Dice(s.cMensaje, kSinDatosSalida);
    default:
      return Dice(s.cMensaje.isEmpty() ? QStringLiteral("No se ha podido escribir ") + cPdf : s.cMensaje, kFallo);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList aArgs = app.arguments().mid(1);
  if (aArgs.isEmpty()) return Uso(QStringLiteral("Falta el informe: pendientes o general"));
  const QString cInforme = aArgs.first();
  const bool lGeneral = cInforme == QLatin1String("general");
  if (!lGeneral && cInforme != QLatin1String("pendientes")) {
    return Uso(QStringLiteral("Informe desconocido: ") + cInforme);
  }

  const QStringList aConValor = lGeneral ? QStringList{"--desde", "--hasta", "--evento", "--trabajo", "--tecnico",
                                                       "--estado", "--notas", "--pdf"}
                                         : QStringList{"--hasta", "--pdf"};
  std::map<QString, QString> aOpc;
  bool lInsemina = CNFSWITCH(QStringLiteral("Inseminacion"));
  for (int i = 1; i < aArgs.size(); ++i) {
    const QString& a = aArgs[i];
    if (lGeneral && a == QLatin1String("--insemina")) {
      lInsemina = true;
    } else if (aConValor.contains(a)) {
      if (i + 1 >= aArgs.size()) return Uso(QStringLiteral("Falta el valor de ") + a);
      aOpc[a.mid(2)] = aArgs[++i];
    } else {
      return Uso(QStringLiteral("Opción desconocida: ") + a);
    }
  }
  const QString cPdf = aOpc.count("pdf") ? aOpc["pdf"] : QString();
  if (cPdf.isEmpty()) return Uso(QStringLiteral("Falta --pdf FICHERO"));

  TInfTablas oTablas;
  TInfDestino oDestino;
  oDestino.bCrea = [cPdf] {
    auto oPrn = std::make_unique<TQkPrn>();
    oPrn->lVentanas = false;
    oPrn->cPdf = cPdf;
    return oPrn;
  };
  SETINFDESTINO(oDestino);

  if (!lGeneral) {
    QDate dHasta;
    if (!LeeFecha(aOpc, "hasta", &dHasta)) return kOpcionMala;
    if (!oTablas.Abre()) return Dice(oTablas.cError, kFallo);
    return Resultado(INFPTE(oTablas, dHasta, QStringLiteral("Informe anotaciones pendientes")), cPdf);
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
  return Resultado(INFGENERAL(oTablas, f, QStringLiteral("Informe general")), cPdf);
}
