/*
 * Converts between the table layer's Julian Day Numbers, QDate, the "YYYYMMDD" key form and the
 * diary's quantity text with thousands dots.
 */
#include "diary/jornel_text.h"

#include <cmath>

#include "engine/value.h"

QDate JDNTODATE(int32_t nJdn) {
  if (nJdn == 0) return {};
  int y = 0, m = 0, d = 0;
  xb::YmdFromJdn(nJdn, &y, &m, &d);
  return QDate(y, m, d);
}

int32_t DATETOJDN(const QDate& dFecha) {
  return dFecha.isValid() ? xb::JdnFromYmd(dFecha.year(), dFecha.month(), dFecha.day()) : 0;
}

std::string DATETODTOS(const QDate& dFecha) { return xb::Dtos(DATETOJDN(dFecha)); }

// The quantity is rounded to the nearest whole number first, and the sign is kept out of the digit
// grouping: -1234.4 rounds to -1234 and shows as "-1.234".
QString NUMEROJORNEL(double nNumero) {
  const long long n = std::llround(nNumero);
  if (n == 0) return {};
  QString cDigitos = QString::number(n < 0 ? -n : n);
  for (qsizetype i = cDigitos.size() - 3; i > 0; i -= 3) cDigitos.insert(i, QLatin1Char('.'));
  return n < 0 ? QLatin1Char('-') + cDigitos : cDigitos;
}
