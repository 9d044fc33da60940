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
  if (aArgs.size() != 2) {
    oErr << "uso: jornel-demo CARPETA\n";
    return 2;
  }
  QString cError;
  if (!MAKEDEMO(aArgs[1], QDate::currentDate(), &cError)) {
    oErr << "jornel-demo: " << cError << "\n";
    return 1;
  }
  return 0;
}
