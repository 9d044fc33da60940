// Text conversions of the expression language: STR, DTOC, VAL and letter case.
// Character values are raw Windows-1252 bytes; nothing here converts code pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xb::expr {

// Letter case in Windows-1252: ASCII letters and the accented letters of the Latin-1
// block (0xE0-0xFE except 0xF7 <-> 0xC0-0xDE except 0xD7). 0xFF has no upper form
// in that block and stays as it is.
char UpperChar(char c);
char LowerChar(char c);
void UpperInPlace(std::string* s);
void LowerInPlace(std::string* s);

// xBase STR(n, len, dec): right-aligned in len characters, rounded half away from
// zero to dec decimals. When the number does not fit, decimals are dropped one by
// one; when even the whole part does not fit (or n is not finite) the result is len
// asterisks. len is clamped to 0..kMaxStrLength, dec to 0..15.
inline constexpr int kMaxStrLength = 255;
void FormatStr(double n, int len, int dec, std::string* out);

// "dd/mm/yyyy"; the blank date (0) gives "  /  /    ". Dates outside years 1..9999
// have no such form and come out blank too.
void FormatDtoc(int32_t jdn, std::string* out);
// "yyyymmdd"; the blank date (and one outside years 1..9999) gives eight blanks.
void FormatDtos(int32_t jdn, std::string* out);

// xBase VAL: leading blanks skipped, then an optional sign, digits and decimals;
// whatever follows is ignored; no number at all gives 0. Independent of the locale.
double ParseVal(std::string_view s);

// Comparison of texts as the '<', '=', '>' operators see it: the left text is cut to
// the right one's length first (xBase inexact comparison), then bytes are compared
// unsigned. Returns <0, 0 or >0.
int CompareInexact(std::string_view left, std::string_view right);

// Case-insensitive equality of ASCII names.
bool NameEquals(std::string_view a, std::string_view b);
std::string AsciiUpper(std::string_view s);

}  // namespace xb::expr
