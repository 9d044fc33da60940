// A value of a field or of an expression: character (raw table bytes, Windows-1252 in
// this system's tables), numeric, date or logical.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xb {

enum class Type : char {
  kNil = 'U',
  kChar = 'C',
  kNumeric = 'N',
  kDate = 'D',
  kLogical = 'L',
};

// Dates are Julian Day Numbers (2000-01-01 = 2451545), the number xBase indexes
// store; 0 is the blank date.
int32_t JdnFromYmd(int year, int month, int day);
void YmdFromJdn(int32_t jdn, int* year, int* month, int* day);
// "YYYYMMDD" for a date, eight blanks for the blank date.
std::string Dtos(int32_t jdn);
// Parses "YYYYMMDD"; eight blanks give 0. Returns false for anything else
// (a malformed or impossible date).
bool ParseDtos(std::string_view s, int32_t* jdn);

struct Value {
  Type type = Type::kNil;
  std::string str;   // kChar
  double num = 0;    // kNumeric
  int32_t jdn = 0;   // kDate (0 = blank)
  bool log = false;  // kLogical

  static Value Char(std::string s) { Value v; v.type = Type::kChar; v.str = std::move(s); return v; }
  static Value Num(double n) { Value v; v.type = Type::kNumeric; v.num = n; return v; }
  static Value Date(int32_t jdn) { Value v; v.type = Type::kDate; v.jdn = jdn; return v; }
  static Value Logical(bool b) { Value v; v.type = Type::kLogical; v.log = b; return v; }

  bool operator==(const Value& o) const;
  bool operator!=(const Value& o) const { return !(*this == o); }
  // Readable form for tools and test messages: text as is, numbers without needless
  // decimals, dates as YYYYMMDD, logicals as .T./.F.
  std::string ToDisplay() const;
};

}  // namespace xb
