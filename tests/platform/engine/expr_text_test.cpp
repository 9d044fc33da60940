// STR() formatting and letter case, the two text conversions keys depend on most.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr_fixture.h"

namespace {

using exprtest::Field;
using xb::Value;

TEST(ExprText, StrWidthRoundingAndOverflow) {
  std::vector<xb::FieldDef> none;
  struct {
    const char* expr;
    std::string text;
  } cases[] = {
      {"STR(1234567890)", "1234567890"},
      {"STR(12345678901)", "**********"},
      {"STR(-123456789)", "-123456789"},
      {"STR(-1234567890)", "**********"},
      {"STR(0.5)", "         1"},
      {"STR(0.49)", "         0"},
      {"STR(1.45,4,1)", " 1.5"},   // 1.45 is a hair below in binary
      {"STR(2.675,5,2)", " 2.68"},
      {"STR(123.456,7,3)", "123.456"},
      {"STR(123.456,6,3)", "123.46"},
      {"STR(99.99,4,1)", " 100"},
      {"STR(0.001,5,2)", " 0.00"},
      {"STR(-0.001,5,2)", " 0.00"},  // no negative zero
      {"STR(-1.5,2)", "-2"},
      {"STR(-1.5,1)", "*"},
      {"STR(7,3,-2)", "  7"},
      {"STR(0.1+0.2,20,17)", "   0.300000000000000"},  // at most 15 decimals, 15 digits kept
      {"STR(1,300)", std::string(254, ' ') + "1"},  // width capped at 255
      {"STR(1,-4)", ""},
  };
  for (const auto& c : cases) {
    auto e = exprtest::MustCompile(c.expr, none);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Evaluate(" "), Value::Char(c.text)) << c.expr;
  }
}

// Windows-1252 letters: ASCII and the Latin-1 accented block convert, the signs
// 0xD7/0xF7, 0xDF and 0xFF and the letters outside that block stay.
TEST(ExprText, LetterCaseOfEveryByte) {
  auto fields = exprtest::Layout({Field("CH", 'C', 1)});
  auto upper = exprtest::MustCompile("UPPER(CH)", fields);
  auto lower = exprtest::MustCompile("LOWER(CH)", fields);
  ASSERT_TRUE(upper && lower);
  auto up = [&](int b) {
    return static_cast<unsigned char>(upper->Evaluate(std::string{' ', char(b)}).str.at(0));
  };
  auto down = [&](int b) {
    return static_cast<unsigned char>(lower->Evaluate(std::string{' ', char(b)}).str.at(0));
  };
  struct {
    int byte, upper, lower;
  } notable[] = {
      {'a', 'A', 'a'},   {'z', 'Z', 'z'},   {'A', 'A', 'a'},   {'Z', 'Z', 'z'},
      {'@', '@', '@'},   {'[', '[', '['},   {'`', '`', '`'},   {'{', '{', '{'},
      {0xE0, 0xC0, 0xE0}, {0xC0, 0xC0, 0xE0}, {0xF1, 0xD1, 0xF1}, {0xD1, 0xD1, 0xF1},
      {0xFE, 0xDE, 0xFE}, {0xDE, 0xDE, 0xFE}, {0xF7, 0xF7, 0xF7}, {0xD7, 0xD7, 0xD7},
      {0xDF, 0xDF, 0xDF}, {0xFF, 0xFF, 0xFF}, {0xBF, 0xBF, 0xBF}, {0x9A, 0x9A, 0x9A},
      {0x00, 0x00, 0x00},
  };
  for (const auto& n : notable) {
    EXPECT_EQ(up(n.byte), n.upper) << "UPPER of byte " << n.byte;
    EXPECT_EQ(down(n.byte), n.lower) << "LOWER of byte " << n.byte;
  }
  int changed = 0;
  for (int b = 0; b < 256; ++b) {
    // Each conversion is a bijection between the two cases: converting back gives
    // the letter again.
    if (up(b) != b) {
      ++changed;
      EXPECT_EQ(down(up(b)), b) << "byte " << b;
    }
    if (down(b) != b) {
      EXPECT_EQ(up(down(b)), b) << "byte " << b;
    }
  }
  EXPECT_EQ(changed, 26 + 30);
}

}  // namespace
