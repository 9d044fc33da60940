// jornel-demo DIR: fills DIR with a demo data directory built around today, for trying
// the program (run.sh does it on the first run).
#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

#include "shell/demo/demo_maker.h"

int main(int argc, char** argv) {
  QCoreApplication oApp(argc, argv);
  const QStringList aArgs = oApp.arguments();
  QTextStream oErr(stderr);
  const char* cUso = "uso: jornel-demo CARPETA\n";
  // An option is never taken for the folder to fill: "--help" asks for the usage.
  if (aArgs.size() == 2 && (aArgs[1] == QLatin1String("--help") || aArgs[1] == QLatin1String("-h"))) {
    QTextStream(stdout) << cUso;
    return 0;
  }
  if (aArgs.size() != 2 || aArgs[1].startsWith(QLatin1Char('-'))) {
    oErr << cUso;
    return 2;
  }
  QString cError;
  if (!MAKEDEMO(aArgs[1], QDate::currentDate(), &cError)) {
    oErr << "jornel-demo: " << cError << "\n";
    return 1;
  }
  return 0;
}
