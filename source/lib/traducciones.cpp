/*
 * Installs Qt's Spanish translation and the program's own on the application, once per process,
 * and reports whether the program's own file loaded.
 */
#include "lib/traducciones.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString TRADUCCIONPROPIA() { return QStringLiteral(":/traducciones/jornel_qt_es.qm"); }

bool CARGATRADUCCIONES() {
  // The lambda runs only on the first call; later calls return its cached result.
  static const bool lPropia = [] {
    QCoreApplication* oApp = QCoreApplication::instance();
    auto* oQt = new QTranslator(oApp);
    if (oQt->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(oQt);
    }
    auto* oPropia = new QTranslator(oApp);
    if (!oPropia->load(TRADUCCIONPROPIA())) return false;
    QCoreApplication::installTranslator(oPropia);
    return true;
  }();
  return lPropia;
}
