/*
 * Holds the process's single record of switches and the displayed version, formatted from the
 * build's JORNEL_VERSION.
 */
#include "lib/app_data.h"

#include <QStringList>

#ifndef JORNEL_VERSION
#error "JORNEL_VERSION must come from the build (the project's version)"
#endif

TAppData& AppData() {
  static TAppData oData;
  return oData;
}

QString UPDATEVERPRG() { return FORMATVERSION(QStringLiteral(JORNEL_VERSION)); }

QString FORMATVERSION(const QString& cFourNumbers) {
  const QStringList aParts = cFourNumbers.trimmed().split(QLatin1Char('.'));
  // Each part is trimmed, and a missing or blank part reads "0": " 8 .6" gives "8.06.00".
  auto part = [&aParts](int n) {
    const QString c = n < aParts.size() ? aParts[n].trimmed() : QString();
    return c.isEmpty() ? QStringLiteral("0") : c;
  };
  return part(0) + QLatin1Char('.') + part(1).rightJustified(2, QLatin1Char('0')) +
         QLatin1Char('.') + part(2).rightJustified(2, QLatin1Char('0'));
}
