// Numbers as fixed-width text: NUM, DEC and DEC0, and the NTRIM texts they are built
// on, in one table of cases.
#include "tools/num_format.h"

#include <gtest/gtest.h>

#include <functional>

#include "lib/qk_prn.h"

namespace {

struct Case {
  const char* call;
  std::function<QString()> run;
  const char* expected;
};

TEST(NumFormat, Cases) {
  const Case kCases[] = {
      // The thousands point and the decimal comma.
      {"NTRIM(1234)", [] { return NTRIM(1234); }, "1.234"},
      {"NTRIM(1234567)", [] { return NTRIM(1234567); }, "1.234.567"},
      {"NTRIM(1234.5, 2)", [] { return NTRIM(1234.5, 2); }, "1.234,50"},
      {"NTRIM(2.5, 1)", [] { return NTRIM(2.5, 1); }, "2,5"},
      {"NTRIM(-1234.567, 2)", [] { return NTRIM(-1234.567, 2); }, "-1.234,57"},
      {"NTRIM(0.5)", [] { return NTRIM(0.5); }, "1"},  // halves away from zero
      {"NTRIM(-0.4)", [] { return NTRIM(-0.4); }, "0"},
      {"NTRIM(0)", [] { return NTRIM(0); }, "0"},
      {"NTRIM(1e13)", [] { return NTRIM(1e13); }, "*****************"},
      // NUM: right-aligned, blanks for zero, points dropped when they do not fit.
      {"NUM(1234, 5)", [] { return NUM(1234, 5); }, "1.234"},
      {"NUM(1234, 4)", [] { return NUM(1234, 4); }, "1234"},
      {"NUM(1234, 8)", [] { return NUM(1234, 8); }, "   1.234"},
      {"NUM(1234, 3)", [] { return NUM(1234, 3); }, "***"},
      {"NUM(0, 4)", [] { return NUM(0, 4); }, "    "},
      {"NUM(0.4, 3)", [] { return NUM(0.4, 3); }, "   "},
      {"NUM(7.6, 3)", [] { return NUM(7.6, 3); }, "  8"},
      {"NUM(1234567, 8)", [] { return NUM(1234567, 8); }, "1.234567"},
      {"NUM(1234567, 7)", [] { return NUM(1234567, 7); }, "1234567"},
      {"NUM(1234567, 9)", [] { return NUM(1234567, 9); }, "1.234.567"},
      {"NUM(-1234, 5)", [] { return NUM(-1234, 5); }, "-1234"},
      {"NUM(-1234, 4)", [] { return NUM(-1234, 4); }, "****"},
      // DEC: two decimals unless told; asterisks when the whole part does not fit.
      {"DEC(12345.678, 6, 2)", [] { return DEC(12345.678, 6, 2); }, "******"},
      {"DEC(12345.678, 9, 2)", [] { return DEC(12345.678, 9, 2); }, "12.345,68"},
      {"DEC(12345.678, 8, 2)", [] { return DEC(12345.678, 8, 2); }, "12345,68"},
      {"DEC(1.5, 6)", [] { return DEC(1.5, 6); }, "  1,50"},
      {"DEC(0, 6, 2)", [] { return DEC(0, 6, 2); }, "      "},
      {"DEC(0.004, 6, 2)", [] { return DEC(0.004, 6, 2); }, "      "},  // rounds to zero
      {"DEC(1234.5, 6, 0)", [] { return DEC(1234.5, 6, 0); }, " 1.235"},  // NUM
      {"DEC(0.5, 3, 2)", [] { return DEC(0.5, 3, 2); }, "***"},  // no room for a digit
      {"DEC(-12.5, 6, 2)", [] { return DEC(-12.5, 6, 2); }, "-12,50"},
      // A numeric field may have more decimals than NTRIM takes.
      {"DEC(-1234.123456789, 17, 9)", [] { return DEC(-1234.123456789, 17, 9); }, " -1.234,123456789"},
      {"DEC(0.0000004, 9, 6)", [] { return DEC(0.0000004, 9, 6); }, "         "},
      {"DEC(1e13, 25, 7)", [] { return DEC(1e13, 25, 7); }, "*************************"},
      // DEC0: zero as a figure.
      {"DEC0(0, 4, 0)", [] { return DEC0(0, 4, 0); }, "   0"},
      {"DEC0(0, 6, 2)", [] { return DEC0(0, 6, 2); }, "  0,00"},
      {"DEC0(0, 3, 2)", [] { return DEC0(0, 3, 2); }, "***"},
      {"DEC0(0, 12, 9)", [] { return DEC0(0, 12, 9); }, "   0,0000000"},  // at most 7 zeros
      {"DEC0(12.5, 8, 2)", [] { return DEC0(12.5, 8, 2); }, "   12,50"},
      {"DEC0(7, 3, 0)", [] { return DEC0(7, 3, 0); }, "  7"},
      // A value given as text is read as a number first.
      {"NUM(\" 1234abc\", 5)", [] { return NUM(QStringLiteral(" 1234abc"), 5); }, "1.234"},
      {"DEC(\"-3.257\", 6, 2)", [] { return DEC(QStringLiteral("-3.257"), 6, 2); }, " -3,26"},
      {"DEC0(\"\", 4, 1)", [] { return DEC0(QString(), 4, 1); }, " 0,0"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.run(), QString::fromUtf8(c.expected)) << c.call;
  }
}

}  // namespace
