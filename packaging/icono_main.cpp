// jornel-icono: writes the program's icon as PNG files of the freedesktop icon theme
// ("hicolor/SIZExSIZE/apps/jornel.png" under the folder given), for the desktop entry
// of the installed program. The icon is drawn by the program itself (JIMAGE "JORNEL"),
// so the files are made when the package is built, never kept as copies.
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

#include "lib/images.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "Uso: jornel-icono CARPETA\n");
    return 2;
  }
  const QString cRaiz = QString::fromLocal8Bit(argv[1]);
  for (const int n : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString cCarpeta = QStringLiteral("%1/%2x%2/apps").arg(cRaiz).arg(n);
    if (!QDir().mkpath(cCarpeta) || !JPIXMAP(QStringLiteral("JORNEL"), n).save(cCarpeta + QStringLiteral("/jornel.png"))) {
      std::fprintf(stderr, "No se ha podido escribir el icono en %s\n", cCarpeta.toLocal8Bit().constData());
      return 3;
    }
  }
  return 0;
}
