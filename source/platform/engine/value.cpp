/*
 * Converts between calendar dates and Julian Day Numbers, writes and parses the eight-character
 * YYYYMMDD form, and compares and displays Values. Dtos goes through YmdFromJdn and ParseDtos
 * through JdnFromYmd, so text and numbers agree; the blank date is jdn 0 on one side and eight
 * blanks on the other.
 */
#include "engine/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace xb {

namespace {

// Century years are leap only when divisible by 400: 1900 is not, 2000 is.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

// Proleptic Gregorian calendar, integer arithmetic only (Fliegel and Van Flandern).
int32_t JdnFromYmd(int year, int month, int day) {
  // a is 1 for January and February, so the year is counted from March and a leap day falls at its
  // end. Example: 2000-01-01 gives a=1, y=6799, m=10, and the sum comes to 2451545.
  const int a = (14 - month) / 12;
  const int64_t y = int64_t{year} + 4800 - a;
  const int64_t m = month + 12 * a - 3;
  return static_cast<int32_t>(day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 -
                              32045);
}

void YmdFromJdn(int32_t jdn, int* year, int* month, int* day) {
  // A blank or negative jdn yields all zeros.
  if (jdn <= 0) {
    *year = *month = *day = 0;
    return;
  }
  const int64_t a = int64_t{jdn} + 32044;
  const int64_t b = (4 * a + 3) / 146097;
  const int64_t c = a - 146097 * b / 4;
  const int64_t d = (4 * c + 3) / 1461;
  const int64_t e = c - 1461 * d / 4;
  const int64_t m = (5 * e + 2) / 153;
  *day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  *month = static_cast<int>(m + 3 - 12 * (m / 10));
  *year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

// Dates outside years 1..9999 have no eight-digit form; they come out blank, and
// EncodeField refuses them rather than storing a different date.
std::string Dtos(int32_t jdn) {
  int y, m, d;
  YmdFromJdn(jdn, &y, &m, &d);
  if (jdn <= 0 || y < 1 || y > 9999) return std::string(8, ' ');
  // Written by hand: every date key and every date field written goes through here.
  std::string out(8, '0');
  // Fills the year's four digits right to left with leading zeros, so year 987 becomes "0987".
  for (int i = 3; i >= 0; --i, y /= 10) out[i] = static_cast<char>('0' + y % 10);
  out[4] = static_cast<char>('0' + m / 10);
  out[5] = static_cast<char>('0' + m % 10);
  out[6] = static_cast<char>('0' + d / 10);
  out[7] = static_cast<char>('0' + d % 10);
  return out;
}

bool ParseDtos(std::string_view s, int32_t* jdn) {
  if (s.size() != 8) return false;
  // Blanks are tested before the digit loop, which would reject them.
  if (s == "        ") {
    *jdn = 0;
    return true;
  }
  int parts[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < widths[i]; ++k, ++pos) {
      char c = s[pos];
      if (c < '0' || c > '9') return false;
      parts[i] = parts[i] * 10 + (c - '0');
    }
  }
  const int y = parts[0], m = parts[1], d = parts[2];
  // Rejects year 0 and impossible days: for 20230230, DaysInMonth(2023, 2) is 28.
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  *jdn = JdnFromYmd(y, m, d);
  return true;
}

bool Value::operator==(const Value& o) const {
  if (type != o.type) return false;
  switch (type) {
    case Type::kNil: return true;
    case Type::kChar: return str == o.str;
    case Type::kNumeric: return num == o.num;
    case Type::kDate: return jdn == o.jdn;
    case Type::kLogical: return log == o.log;
  }
  return false;
}

std::string Value::ToDisplay() const {
  switch (type) {
    case Type::kNil: return "NIL";
    case Type::kChar: return str;
    case Type::kDate: return Dtos(jdn);
    case Type::kLogical: return log ? ".T." : ".F.";
    case Type::kNumeric: {
      if (!std::isfinite(num)) return std::isnan(num) ? "nan" : (num < 0 ? "-inf" : "inf");
      char buf[512];
      // Turns -0.0 into 0.0 so it prints as "0". With no precision given, to_chars writes the
      // shortest digits that read back as the same double.
      auto r = std::to_chars(buf, buf + sizeof buf, num == 0 ? 0.0 : num,
                             std::chars_format::fixed);
      if (r.ec != std::errc()) return "?";
      return std::string(buf, r.ptr);
    }
  }
  return "";
}

}  // namespace xb
