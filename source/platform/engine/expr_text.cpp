#include "engine/expr_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/value.h"

namespace xb::expr {

namespace {

// Latin-1 block of Windows-1252: lower 0xE0..0xFE pair with upper 0xC0..0xDE, minus
// the division (0xF7) and multiplication (0xD7) signs.
bool IsLatinUpper(unsigned char c) { return c >= 0xC0 && c <= 0xDE && c != 0xD7; }
bool IsLatinLower(unsigned char c) { return c >= 0xE0 && c <= 0xFE && c != 0xF7; }

// Writes |n| rounded half away from zero to `dec` decimals (dec <= 15) into buf,
// with a leading '-' for negative results that are not zero. Works on the number's
// 15 significant decimal digits, so 1.005 rounds to 1.01 as a user would expect.
// Returns the length written. buf must hold at least 340 characters.
size_t FormatFixed(double n, int dec, char* buf) {
  size_t pos = 0;
  double a = std::fabs(n);
  // Fast path: whole numbers that an int64 holds exactly.
  if (a == std::trunc(a) && a < 1e15) {
    long long whole = static_cast<long long>(a);
    if (n < 0 && whole != 0) buf[pos++] = '-';
    auto res = std::to_chars(buf + pos, buf + pos + 20, whole);
    pos = static_cast<size_t>(res.ptr - buf);
    if (dec > 0) {
      buf[pos++] = '.';
      for (int i = 0; i < dec; ++i) buf[pos++] = '0';
    }
    return pos;
  }

  // 15 significant digits: d0.d1...d14 x 10^exp.
  char sci[32];
  std::snprintf(sci, sizeof sci, "%.14e", a);
  // digits[0] is a guard zero for the carry; digits[i] stands for 10^(exp + 1 - i).
  std::array<char, 16> digits{};
  digits[0] = 0;
  digits[1] = static_cast<char>(sci[0] - '0');
  for (int i = 0; i < 14; ++i) digits[2 + i] = static_cast<char>(sci[2 + i] - '0');
  int exp = std::atoi(sci + 17);

  // Number of leading digits (guard included) that reach down to 10^-dec.
  int keep = exp + dec + 2;
  std::array<char, 16> kept{};
  int kept_len = 0;
  if (keep > 0) {
    kept_len = std::min(keep, 16);
    std::copy(digits.begin(), digits.begin() + kept_len, kept.begin());
    if (keep < 16 && digits[keep] >= 5) {
      int i = keep - 1;
      while (i >= 0 && kept[i] == 9) kept[i--] = 0;
      if (i >= 0) ++kept[i];  // the guard digit absorbs a final carry
    }
  }
  auto digit_at = [&](int power) -> char {  // digit standing for 10^power
    int idx = exp + 1 - power;
    if (idx < 0 || idx >= kept_len) return '0';
    return static_cast<char>('0' + kept[idx]);
  };

  bool nonzero = false;
  for (int i = 0; i < kept_len; ++i) nonzero = nonzero || kept[i] != 0;
  if (n < 0 && nonzero) buf[pos++] = '-';
  bool leading = true;
  for (int power = std::max(exp + 1, 0); power >= 0; --power) {
    char c = digit_at(power);
    if (leading && c == '0' && power > 0) continue;
    leading = false;
    buf[pos++] = c;
  }
  if (dec > 0) {
    buf[pos++] = '.';
    for (int k = 1; k <= dec; ++k) buf[pos++] = digit_at(-k);
  }
  return pos;
}

}  // namespace

char UpperChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  if (IsLatinLower(u)) return static_cast<char>(u - 32);
  return c;
}

char LowerChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  if (IsLatinUpper(u)) return static_cast<char>(u + 32);
  return c;
}

void UpperInPlace(std::string* s) {
  for (char& c : *s) c = UpperChar(c);
}

void LowerInPlace(std::string* s) {
  for (char& c : *s) c = LowerChar(c);
}

void FormatStr(double n, int len, int dec, std::string* out) {
  len = std::clamp(len, 0, kMaxStrLength);
  dec = std::clamp(dec, 0, 15);
  out->clear();
  if (std::isfinite(n)) {
    char buf[360];
    for (int d = dec; d >= 0; --d) {
      size_t used = FormatFixed(n, d, buf);
      if (used <= static_cast<size_t>(len)) {
        out->assign(static_cast<size_t>(len) - used, ' ');
        out->append(buf, used);
        return;
      }
    }
  }
  out->assign(static_cast<size_t>(len), '*');
}

namespace {

// Writes n (0..10^width - 1) as `width` digits.
void PutDigits(char* at, int n, int width) {
  for (int i = width - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
}

// Year, month and day of a non-blank date, or false when the year has no four-digit
// form (only reachable from a damaged or computed value).
bool DateParts(int32_t jdn, int* y, int* m, int* d) {
  YmdFromJdn(jdn, y, m, d);
  return *y >= 1 && *y <= 9999;
}

}  // namespace

void FormatDtoc(int32_t jdn, std::string* out) {
  int y = 0, m = 0, d = 0;
  if (jdn == 0 || !DateParts(jdn, &y, &m, &d)) {
    out->assign("  /  /    ");
    return;
  }
  char buf[10] = {0, 0, '/', 0, 0, '/', 0, 0, 0, 0};
  PutDigits(buf, d, 2);
  PutDigits(buf + 3, m, 2);
  PutDigits(buf + 6, y, 4);
  out->assign(buf, sizeof buf);
}

void FormatDtos(int32_t jdn, std::string* out) {
  int y = 0, m = 0, d = 0;
  if (jdn == 0 || !DateParts(jdn, &y, &m, &d)) {
    out->assign(8, ' ');
    return;
  }
  char buf[8];
  PutDigits(buf, y, 4);
  PutDigits(buf + 4, m, 2);
  PutDigits(buf + 6, d, 2);
  out->assign(buf, sizeof buf);
}

double ParseVal(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  size_t start = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  size_t int_end = i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  }
  bool any_digit = int_end > start || i > int_end + 1;
  if (!any_digit) return 0;
  double v = 0;
  std::from_chars(s.data() + start, s.data() + i, v, std::chars_format::fixed);
  return negative ? -v : v;
}

int CompareInexact(std::string_view left, std::string_view right) {
  if (left.size() > right.size()) left = left.substr(0, right.size());
  size_t n = std::min(left.size(), right.size());
  int c = n == 0 ? 0 : std::memcmp(left.data(), right.data(), n);
  if (c != 0) return c;
  if (left.size() == right.size()) return 0;
  return left.size() < right.size() ? -1 : 1;
}

bool NameEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

}  // namespace xb::expr
