// Numbers as fixed-width text for the developer tools: right-aligned in a given width,
// a point between thousands and a comma before the decimals as NTRIM writes them
// (lib/qk_prn.h), blanks for zero, and asterisks when the number cannot be shown in
// the width.
//
//   NUM(1234, 5)        " 1.234"  is too wide: "1.234"     NUM(1234, 4)  "1234"
//   NUM(1234567, 8)     "1.234567"  (only the millions point)
//   DEC(12345.678, 6)   "******"     DEC0(0, 6, 2)  "  0,00"    DEC0(0, 4, 0)  "   0"
#pragma once

#include <QString>

// The value rounded to a whole number, right-aligned in nAncho: blanks for zero; the
// thousands points are dropped (all but the millions one) when they do not fit, and
// asterisks fill the width when the digits alone do not fit.
QString NUM(double nValor, int nAncho);
// The value with nDecimales decimals, right-aligned in nAncho: blanks for zero;
// asterisks when the whole part does not fit in what the decimals leave.
QString DEC(double nValor, int nAncho, int nDecimales = 2);
// As DEC, but zero shows as "0" (no decimals) or "0," and the zeros of the decimals.
QString DEC0(double nValor, int nAncho, int nDecimales = 2);

// A value given as text is read as a number first, as VAL reads it: blanks, a sign,
// digits and a decimal point; reading stops at anything else ("12abc" is 12, "" is 0).
QString NUM(const QString& cValor, int nAncho);
QString DEC(const QString& cValor, int nAncho, int nDecimales = 2);
QString DEC0(const QString& cValor, int nAncho, int nDecimales = 2);
