#include "shell/inicio.h"

#include <QApplication>
#include <QTimer>

#include "data/historial.h"
#include "data/historial_dias.h"
#include "data/make_files.h"
#include "errors/error_handler.h"
#include "errors/errores_hst.h"
#include "errors/frm_ver_errores_hst.h"
#include "import/recupera.h"
#include "lib/config.h"
#include "lib/data_messages.h"
#include "lib/open_forms.h"
#include "lib/qk_messages.h"
#include "lib/images.h"
#include "lib/traducciones.h"
#include "mail/envia_errores.h"
#include "qt/layout_font.h"
#include "qt/text_codec.h"
#include "shell/frm_main.h"
#include "shell/start_check.h"

namespace {

// The crash notice waits for the main window to be placed and active, so that it is
// centred over it; a system that never activates it gets the notice all the same.
constexpr int kEsperasAviso = 30;  // of 100 ms

void AVISAALACTIVAR(TFrmMain& oMain, const QList<QDateTime>& aErrores, int nEsperas) {
  if (oMain.isActiveWindow() || nEsperas <= 0) {
    AVISAERRORLOG(aErrores);
    return;
  }
  QTimer::singleShot(100, &oMain, [&oMain, aErrores, nEsperas] { AVISAALACTIVAR(oMain, aErrores, nEsperas - 1); });
}

}  // namespace

TArgumentos LEEARGUMENTOS(const QStringList& aArgs) {
  TArgumentos oArgs;
  for (const QString& cArg : aArgs) {
    const QString cUpper = cArg.toUpper();
    if (cUpper == QLatin1String("/A")) oArgs.lA = true;
    if (cUpper == QLatin1String("/I")) oArgs.lI = true;
  }
  return oArgs;
}

int INICIO(QApplication& oApp) {
  // Only the name: an explicit display name would be appended by some window systems
  // to every caption ("Jornel inseminación - Jornel"); the display name reads the same.
  QApplication::setApplicationName(QStringLiteral("Jornel"));
  QApplication::setWindowIcon(JIMAGE(QStringLiteral("JORNEL")));
  xb::qt::InstallFontSubstitutions();
  CARGATRADUCCIONES();
  INSTALLDATAMESSAGES();
  INSTALLERRORHANDLER();
  SETENVIAERRORES(&ENVIAERRORES);
  SETCERRARALLFORM([](QWidget* oKeep) { CERRARALLFORM(oKeep); });

  const TArgumentos oArgs = LEEARGUMENTOS(oApp.arguments().mid(1));
  // An import cut short leaves its tables to be put in order before anything opens them.
  for (const std::string& cFallo : RECUPERAIMPORTACION()) ERROR(QString::fromStdString(cFallo));
  if (oArgs.lA) MAKEFILES();
  MAKEINDICES(oArgs.lI);
  // Before any window opens the diary: every diary write of this seat leaves its lines.
  HISTUSUARIO(xb::qt::ToAnsi(WNETGETUSER()));
  HISTINSTALA();
  HISTPURGADIARIA();

  TFrmMain oMain;
  QObject::connect(&oMain, &TFrmMain::Cerrado, &oApp, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  oMain.show();
  const bool lStartCheck = ARMASTARTCHECK(oMain);

  const QList<QDateTime> aErrores = RECOGEERRORLOG(ERRORLOGCARPETA());
  // The user of the run that ended is told once, over the main window; the start
  // check and a screen nobody looks at have nobody to tell.
  const QString cPlataforma = QGuiApplication::platformName();
  if (!aErrores.isEmpty() && !lStartCheck && cPlataforma != QLatin1String("offscreen") &&
      cPlataforma != QLatin1String("minimal")) {
    AVISAALACTIVAR(oMain, aErrores, kEsperasAviso);
  }

  return oApp.exec();
}
