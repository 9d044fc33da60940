/*
 * Checks the conversion between field values and the fixed-width bytes a record stores for them.
 * LayoutFields gives each field its offset in the record, EncodeField turns a Value into exactly
 * field-width bytes or refuses it with kInvalidArgument, DecodeField reads those bytes back, and
 * BlankField gives an empty field. The tables pin down padding, cutting, rounding, overflow and
 * type rules. The last test shows that numbers come back changed only by rounding to the field's
 * decimals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dbf_test_util.h"
#include "engine/field_codec.h"

namespace xb {
namespace {

using jtest::Field;

// Offset 0 is the deletion flag, so the first field starts at 1 and each next one at the previous
// offset plus its width: 1+8=9, 9+12=21, 21+7=28, 28+1=29. The returned record length counts the
// flag too: 1+8+12+7+1+512=541.
TEST(LayoutFields, OffsetsStartAfterTheDeletionFlag) {
  std::vector<FieldDef> fields = {Field("ENTRYDATE", 'D', 8), Field("TITLE", 'C', 12),
                                  Field("AMOUNT", 'N', 7, 2), Field("DONE", 'L', 1),
                                  Field("NOTE", 'C', 512)};
  EXPECT_EQ(LayoutFields(&fields), 29u + 512u);
  EXPECT_EQ(fields[0].offset, 1u);
  EXPECT_EQ(fields[1].offset, 9u);
  EXPECT_EQ(fields[2].offset, 21u);
  EXPECT_EQ(fields[3].offset, 28u);
  EXPECT_EQ(fields[4].offset, 29u);
}

struct EncodeCase {
  FieldDef field;
  Value value;
  const char* stored;  // nullptr: the value must be refused
};

TEST(EncodeField, Cases) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Numbers are right-aligned with exactly the field's decimals, and 0.125, exact in binary and a
  // true tie, goes up to 0.13. A result wider than the field is refused rather than cut: 9.995 at
  // (5,2) gives "10.00" and fits, but at (4,2) it does not, and 12345 at (7,2) needs the eight
  // characters "12345.00".
  const EncodeCase kCases[] = {
      {Field("T", 'C', 12), Value::Char("Meeting"), "Meeting     "},
      {Field("T", 'C', 3), Value::Char("abcdef"), "abc"},
      {Field("T", 'C', 4), Value::Char("\xF1\xE1"), "\xF1\xE1  "},  // bytes, never converted
      {Field("N", 'N', 7, 2), Value::Num(12.5), "  12.50"},
      {Field("N", 'N', 10), Value::Num(-6), "        -6"},
      {Field("N", 'N', 4, 1), Value::Num(93), "93.0"},
      {Field("N", 'N', 7, 2), Value::Num(0), "   0.00"},
      {Field("N", 'N', 7, 2), Value::Num(150), " 150.00"},
      {Field("N", 'N', 5, 2), Value::Num(-1.5), "-1.50"},
      {Field("N", 'N', 6, 2), Value::Num(0.5), "  0.50"},
      {Field("N", 'N', 6, 2), Value::Num(-0.5), " -0.50"},
      // Half away from zero, from the value as written (2.675 is a hair below in binary).
      {Field("N", 'N', 6, 2), Value::Num(2.675), "  2.68"},
      {Field("N", 'N', 6, 2), Value::Num(-2.675), " -2.68"},
      {Field("N", 'N', 6, 2), Value::Num(0.125), "  0.13"},
      {Field("N", 'N', 6, 2), Value::Num(1.005), "  1.01"},
      {Field("N", 'N', 4), Value::Num(2.5), "   3"},
      {Field("N", 'N', 4), Value::Num(-2.5), "  -3"},
      {Field("N", 'N', 4), Value::Num(2.4999), "   2"},
      {Field("N", 'N', 8, 3), Value::Num(1234.5678), "1234.568"},
      {Field("N", 'N', 5, 2), Value::Num(9.995), "10.00"},  // carry into a new digit
      {Field("N", 'N', 6, 2), Value::Num(-0.001), "  0.00"},  // no "-0.00"
      {Field("N", 'N', 3), Value::Num(999), "999"},
      {Field("N", 'N', 3), Value::Num(-99), "-99"},
      {Field("N", 'N', 20), Value::Num(1e19), "10000000000000000000"},
      {Field("N", 'N', 10), Value::Num(123456789), " 123456789"},
      {Field("F", 'F', 8, 2), Value::Num(3.14159), "    3.14"},
      // Overflow: refused, never cut to a different number.
      {Field("N", 'N', 3), Value::Num(1000), nullptr},
      {Field("N", 'N', 3), Value::Num(-100), nullptr},
      {Field("N", 'N', 4, 2), Value::Num(9.995), nullptr},  // rounds to 10.00
      {Field("N", 'N', 7, 2), Value::Num(12345), nullptr},  // 12345.00
      {Field("N", 'N', 20, 4), Value::Num(1e300), nullptr},
      {Field("N", 'N', 10), Value::Num(kNaN), nullptr},
      {Field("N", 'N', 10), Value::Num(std::numeric_limits<double>::infinity()), nullptr},
      {Field("D", 'D', 8), Value::Date(JdnFromYmd(2024, 5, 17)), "20240517"},
      {Field("D", 'D', 8), Value::Date(0), "        "},
      {Field("D", 'D', 8), Value::Date(JdnFromYmd(10000, 1, 1)), nullptr},
      {Field("L", 'L', 1), Value::Logical(true), "T"},
      {Field("L", 'L', 1), Value::Logical(false), "F"},
      // A value of the wrong type is refused...
      {Field("N", 'N', 5), Value::Logical(true), nullptr},
      {Field("D", 'D', 8), Value::Num(20240517), nullptr},
      {Field("L", 'L', 1), Value::Num(1), nullptr},
      {Field("C", 'C', 5), Value::Num(1), nullptr},
      {Field("C", 'C', 5), Value(), nullptr},
      // ...but character bytes go into any field as they are.
      {Field("N", 'N', 5), Value::Char("12"), "12   "},
      {Field("D", 'D', 8), Value::Char("2024"), "2024    "},
  };
  // Every row runs through the same expectations, so the trace labels a failure with
  // type(width,decimals) <- value.
  for (const EncodeCase& c : kCases) {
    SCOPED_TRACE(c.field.type + std::string("(") + std::to_string(c.field.width) + "," +
                 std::to_string(c.field.decimals) + ") <- " + c.value.ToDisplay());
    // out starts as a marker, so a failure on a refused row prints whatever EncodeField left in
    // it.
    std::string out = "unchanged";
    Status s = EncodeField(c.field, c.value, &out);
    // Refused rows check only the status code, not the content of out.
    if (c.stored == nullptr) {
      EXPECT_EQ(s.code(), Status::Code::kInvalidArgument) << out;
    } else {
      ASSERT_TRUE(s.ok()) << s.ToString();
      EXPECT_EQ(out, c.stored);
    }
  }
}

// Short text is padded with blanks to the full 512 bytes and 600 bytes are cut to 512. Decoding
// then gives all 512 bytes back, trailing ones included.
TEST(EncodeField, WideCharacterField) {
  const FieldDef f = Field("TEXTO", 'C', 512);
  std::string out;
  ASSERT_TRUE(EncodeField(f, Value::Char("abc"), &out).ok());
  EXPECT_EQ(out, "abc" + std::string(509, ' '));
  ASSERT_TRUE(EncodeField(f, Value::Char(std::string(600, 'x')), &out).ok());
  EXPECT_EQ(out, std::string(512, 'x'));
  EXPECT_EQ(DecodeField(f, out), Value::Char(std::string(512, 'x')));
  EXPECT_EQ(BlankField(f), std::string(512, ' '));
}

TEST(DecodeField, Cases) {
  struct Case {
    FieldDef field;
    std::string stored;
    Value value;
  } const kCases[] = {
      {Field("N", 'N', 7, 2), "  12.50", Value::Num(12.5)},
      {Field("N", 'N', 10), "        -6", Value::Num(-6)},
      {Field("N", 'N', 5), "     ", Value::Num(0)},
      {Field("N", 'N', 5), "*****", Value::Num(0)},
      {Field("N", 'N', 5), "  +7 ", Value::Num(7)},
      {Field("N", 'N', 4), " .5 ", Value::Num(0.5)},
      {Field("F", 'F', 8, 2), "   -3.25", Value::Num(-3.25)},
      {Field("D", 'D', 8), "20240517", Value::Date(JdnFromYmd(2024, 5, 17))},
      {Field("D", 'D', 8), "        ", Value::Date(0)},
      {Field("D", 'D', 8), "2024  17", Value::Date(0)},
      {Field("D", 'D', 8), "20240230", Value::Date(0)},
      {Field("L", 'L', 1), "T", Value::Logical(true)},
      {Field("L", 'L', 1), "t", Value::Logical(true)},
      {Field("L", 'L', 1), "Y", Value::Logical(true)},
      {Field("L", 'L', 1), "y", Value::Logical(true)},
      {Field("L", 'L', 1), "F", Value::Logical(false)},
      {Field("L", 'L', 1), "N", Value::Logical(false)},
      {Field("L", 'L', 1), "?", Value::Logical(false)},
      {Field("L", 'L', 1), " ", Value::Logical(false)},
      {Field("C", 'C', 6), "a\xF1o   ", Value::Char("a\xF1o   ")},
      {Field("I", 'I', 4), std::string("\x08\x28\0\0", 4),
       Value::Char(std::string("\x08\x28\0\0", 4))},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.field.type + std::string(" \"") + c.stored + "\"");
    const Value v = DecodeField(c.field, c.stored);
    EXPECT_EQ(v, c.value) << v.ToDisplay();
  }
}

// Each number is encoded into a (12,3) field and decoded again. It must equal the number rounded
// to three decimals: 1e-4 is stored as "       0.000" and returns as round(0.1)/1000 = 0, and
// -9999999.999 fills all twelve characters.
TEST(FieldCodec, NumbersSurviveTheRoundTrip) {
  const FieldDef f = Field("N", 'N', 12, 3);
  for (double x : {0.0, 1.0, -1.0, 0.001, -0.001, 123456.789, -9999999.999, 3.5, 1e-4}) {
    std::string stored;
    ASSERT_TRUE(EncodeField(f, Value::Num(x), &stored).ok()) << x;
    ASSERT_EQ(stored.size(), 12u);
    EXPECT_DOUBLE_EQ(DecodeField(f, stored).num, std::round(x * 1000) / 1000) << stored;
  }
}

}  // namespace
}  // namespace xb
