/*
 * Checks the date arithmetic behind Date values and the Value type itself. JdnFromYmd and
 * YmdFromJdn convert between calendar dates and day numbers and must invert each other. ParseDtos
 * and Dtos read and write the eight-digit YYYYMMDD form, with eight blanks for the empty date 0.
 * Value equality and ToDisplay are pinned down case by case.
 */
#include <gtest/gtest.h>

#include "engine/value.h"

namespace xb {
namespace {

struct KnownDay {
  int y, m, d;
  int32_t jdn;
};

// Day numbers follow the proleptic Gregorian calendar: 1582-10-15 is 2299161 and year 1 begins at
// 1721426. Each row is checked in both directions.
TEST(JulianDay, KnownDates) {
  const KnownDay kDays[] = {
      {2000, 1, 1, 2451545},  {1970, 1, 1, 2440588},  {1900, 1, 1, 2415021},
      {1582, 10, 15, 2299161}, {1, 1, 1, 1721426},     {9999, 12, 31, 5373484},
      {1996, 7, 4, 2450269},  {1998, 5, 6, 2450940},  {2000, 2, 29, 2451604},
  };
  for (const KnownDay& k : kDays) {
    SCOPED_TRACE(testing::Message() << k.y << "-" << k.m << "-" << k.d);
    EXPECT_EQ(JdnFromYmd(k.y, k.m, k.d), k.jdn);
    int y, m, d;
    YmdFromJdn(k.jdn, &y, &m, &d);
    EXPECT_EQ(y, k.y);
    EXPECT_EQ(m, k.m);
    EXPECT_EQ(d, k.d);
  }
}

// Walking day by day catches any month length or leap year rule that is off.
TEST(JulianDay, ConsecutiveDaysFrom1800To2200) {
  int y = 1800, m = 1, d = 1;
  const int32_t first = JdnFromYmd(y, m, d);
  // Each step must move the date by exactly one day, month or year. A month may only end on its
  // true length under the leap rule: every fourth year, except centuries not divisible by 400, so
  // February 1900 has 28 days and February 2000 has 29.
  for (int32_t jdn = first + 1; jdn < JdnFromYmd(2200, 1, 1); ++jdn) {
    int ny, nm, nd;
    YmdFromJdn(jdn, &ny, &nm, &nd);
    const bool next_day = ny == y && nm == m && nd == d + 1;
    const bool next_month = ny == y && nm == m + 1 && nd == 1;
    const bool next_year = ny == y + 1 && nm == 1 && nd == 1 && m == 12 && d == 31;
    ASSERT_TRUE(next_day || next_month || next_year)
        << "after " << y << "-" << m << "-" << d << " came " << ny << "-" << nm << "-" << nd;
    if (next_month || next_year) {
      const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
      const int expected_len[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      ASSERT_EQ(d, expected_len[m - 1]) << y << "-" << m;
    }
    // Each date must also map back to the day number it came from.
    ASSERT_EQ(JdnFromYmd(ny, nm, nd), jdn);
    y = ny, m = nm, d = nd;
  }
}

// Only eight digits forming a real date, or eight blanks for the empty date 0, parse. jdn starts
// at -1 and is compared only when parsing succeeds.
TEST(Dtos, ParseCases) {
  struct Case {
    const char* text;
    bool ok;
    int32_t jdn;
  } const kCases[] = {
      {"20240517", true, JdnFromYmd(2024, 5, 17)},
      {"        ", true, 0},
      {"20240229", true, JdnFromYmd(2024, 2, 29)},
      {"20000229", true, JdnFromYmd(2000, 2, 29)},
      {"00010101", true, 1721426},
      {"20230229", false, 0},   // not a leap year
      {"19000229", false, 0},   // century, not a leap year
      {"20241301", false, 0},
      {"20240500", false, 0},
      {"20240431", false, 0},
      {"00000101", false, 0},
      {"2024051", false, 0},    // seven characters
      {"202405170", false, 0},  // nine
      {"2024-5-1", false, 0},
      {" 2024051", false, 0},
      {"2024 517", false, 0},
      {"", false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    int32_t jdn = -1;
    EXPECT_EQ(ParseDtos(c.text, &jdn), c.ok);
    if (c.ok) {
      EXPECT_EQ(jdn, c.jdn);
    }
  }
}

TEST(Dtos, FormatsDatesAndBlanks) {
  EXPECT_EQ(Dtos(JdnFromYmd(2024, 5, 17)), "20240517");
  EXPECT_EQ(Dtos(JdnFromYmd(1, 1, 1)), "00010101");
  EXPECT_EQ(Dtos(0), "        ");
  // Year 10000 has no eight-digit form; it must not come out as nine digits.
  EXPECT_EQ(Dtos(JdnFromYmd(10000, 1, 1)), "        ");
}

// Type is compared first, so 0, false, the empty date and empty text all differ. Character values
// compare every byte, trailing blanks included.
TEST(Value, EqualityNeedsSameTypeAndValue) {
  EXPECT_EQ(Value(), Value());
  EXPECT_EQ(Value::Char("ab "), Value::Char("ab "));
  EXPECT_NE(Value::Char("ab"), Value::Char("ab "));
  EXPECT_EQ(Value::Num(1.5), Value::Num(1.5));
  EXPECT_NE(Value::Num(0), Value::Char(""));
  EXPECT_NE(Value::Num(0), Value::Logical(false));
  EXPECT_NE(Value::Date(0), Value::Num(0));
  EXPECT_EQ(Value::Date(2451545), Value::Date(2451545));
  EXPECT_NE(Value::Logical(true), Value::Logical(false));
}

// Numbers show without trailing zeros or exponent and negative zero as 0. Dates show as DTOS text
// and logicals in dot form.
TEST(Value, Display) {
  struct Case {
    Value v;
    const char* text;
  } const kCases[] = {
      {Value::Char("Meeting  "), "Meeting  "},
      {Value::Num(12.5), "12.5"},
      {Value::Num(3), "3"},
      {Value::Num(-6), "-6"},
      {Value::Num(-0.0), "0"},
      {Value::Num(1e20), "100000000000000000000"},
      {Value::Num(0.1), "0.1"},
      {Value::Date(JdnFromYmd(2024, 5, 17)), "20240517"},
      {Value::Date(0), "        "},
      {Value::Logical(true), ".T."},
      {Value::Logical(false), ".F."},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.v.ToDisplay(), c.text);
}

}  // namespace
}  // namespace xb
