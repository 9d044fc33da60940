/*
 * Formats numbers as fixed-width text on top of the engine's STR formatting (FormatStr) and NTRIM.
 * Each value is first rounded by formatting it with STR and reading it back with ParseVal, so the
 * zero test and the digits shown both agree with STR's rounding. NUM handles whole numbers. DEC
 * writes the whole part with NTRIM and takes the decimals from STR's digits; when the result is
 * too wide, it uses NUM for the whole part in the width that is left. DEC0 wraps DEC so that zero
 * shows as digits instead of blanks.
 */
#include "tools/num_format.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/expr_text.h"
#include "lib/qk_prn.h"

namespace {

constexpr int kMaxDecimales = 15;

QString Blancos(int n) { return QString(std::max(0, n), QLatin1Char(' ')); }
QString Asteriscos(int n) { return QString(std::max(0, n), QLatin1Char('*')); }
QString Derecha(const QString& c, int nAncho) { return c.rightJustified(nAncho, QLatin1Char(' ')); }

// A negative count becomes 0, so DEC falls back to NUM, and any count above 15 becomes 15.
int Decimales(int n) { return std::clamp(n, 0, kMaxDecimales); }

// The number in plain digits, rounded as STR rounds (halves away from zero):
// "-1234.50". Asterisks when STR cannot show it.
QString Digitos(double nValor, int nDecimales) {
  std::string c;
  xb::expr::FormatStr(nValor, xb::expr::kMaxStrLength, nDecimales, &c);
  // STR pads the result to its full width, so trimming leaves only the sign, digits and point.
  QString s = QString::fromLatin1(c).trimmed();
  // A negative number that rounds to zero is zero.
  const bool lCero = std::none_of(s.begin(), s.end(), [](QChar ch) {
    return ch >= QLatin1Char('1') && ch <= QLatin1Char('9');
  });
  if (lCero && s.startsWith(QLatin1Char('-'))) {
    s.remove(0, 1);
  }
  return s;
}

double Redondea(double nValor, int nDecimales) {
  return xb::expr::ParseVal(Digitos(nValor, nDecimales).toStdString());
}

double Val(const QString& cValor) { return xb::expr::ParseVal(cValor.toStdString()); }

// A value already rounded to nDecimales as NTRIM writes it. NTRIM takes at most five
// decimals and a numeric field may have more, so NTRIM groups the whole part and the
// decimals come from the digits.
QString Miles(double v, int nDecimales) {
  const QString cEntero = NTRIM(std::trunc(std::fabs(v)));
  if (cEntero.contains(QLatin1Char('*'))) return Asteriscos(cEntero.size() + nDecimales + 1);
  const QString cDigitos = Digitos(v, nDecimales);
  // For example, v = -1234.5 with 2 decimals: cEntero is "1.234", the digits are "-1234.50", and
  // the part after '.' is "50", giving "-1.234,50". DEC never calls this with 0 decimals.
  return (v < 0 ? QStringLiteral("-") : QString()) + cEntero + QLatin1Char(',') +
         cDigitos.mid(cDigitos.indexOf(QLatin1Char('.')) + 1);
}

}  // namespace

QString NUM(double nValor, int nAncho) {
  const double v = Redondea(nValor, 0);
  const QString t = NTRIM(v);
  // For example, NUM(1234, 6): t is "1.234" (5 characters), which fits, so the result is " 1.234".
  // A value that rounds to zero gives only blanks.
  if (t.size() <= nAncho) return v == 0 ? Blancos(nAncho) : Derecha(t, nAncho);
  QString s = Digitos(v, 0);
  const qsizetype nLargo = s.size();
  const qsizetype nCifras = std::count_if(s.begin(), s.end(), [](QChar ch) { return ch.isDigit(); });
  // The point is added only when the plain digits are strictly narrower than the width, so it
  // always fits. For example, NUM(1234567, 8): s is "1234567" (7 characters, 7 digits), giving "1"
  // + "." + "234567". With 6 or fewer digits, as in NUM(1234, 4), the plain "1234" is kept.
  if (nLargo < nAncho && nCifras > 6) s = Derecha(s.left(nLargo - 6) + QLatin1Char('.') + s.right(6), nAncho);
  // A result that is exactly as wide as the field is kept; only a wider one becomes asterisks.
  if (nLargo > nAncho) s = Asteriscos(nAncho);
  return s;
}

QString DEC(double nValor, int nAncho, int nDecimales) {
  nDecimales = Decimales(nDecimales);
  if (nDecimales == 0) return NUM(nValor, nAncho);
  const double v = Redondea(nValor, nDecimales);
  const QString t = Miles(v, nDecimales);
  if (t.size() <= nAncho) return v == 0 ? Blancos(nAncho) : Derecha(t, nAncho);
  // This is the width left for the whole part after the decimals and the comma. For example,
  // DEC(12345.678, 6): t "12.345,68" is too wide, nEntero is 3, and NUM(12345, 3) gives "***", so
  // the result is "******".
  const int nEntero = nAncho - nDecimales - 1;
  const QString i = NUM(std::trunc(v), nEntero);
  if (i.startsWith(QLatin1Char('*')) || nEntero <= 0) return Asteriscos(nAncho);
  // For example, DEC(1234.5, 7): t "1.234,50" is 8 characters, so NUM(1234, 4) gives "1234", and
  // adding ",50" gives "1234,50".
  return i + t.right(nDecimales + 1);
}

QString DEC0(double nValor, int nAncho, int nDecimales) {
  nDecimales = Decimales(nDecimales);
  QString s = DEC(nValor, nAncho, nDecimales);
  // DEC returns only blanks just when the value rounds to zero, for example 0.004 with 2 decimals.
  if (!s.trimmed().isEmpty()) return s;
  s = nDecimales == 0 ? QStringLiteral("0")
                      : QStringLiteral("0,") + QString(std::min(nDecimales, 7), QLatin1Char('0'));
  return s.size() > nAncho ? Asteriscos(nAncho) : Derecha(s, nAncho);
}

// The text overloads read the value with ParseVal and then format it exactly like the numeric
// ones.
QString NUM(const QString& cValor, int nAncho) { return NUM(Val(cValor), nAncho); }

QString DEC(const QString& cValor, int nAncho, int nDecimales) {
  return DEC(Val(cValor), nAncho, nDecimales);
}

QString DEC0(const QString& cValor, int nAncho, int nDecimales) {
  return DEC0(Val(cValor), nAncho, nDecimales);
}
