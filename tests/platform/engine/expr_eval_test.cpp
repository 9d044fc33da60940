// Expression text x record -> value, over one record holding every field type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr_fixture.h"

namespace {

using exprtest::Date;
using exprtest::Field;
using xb::Value;

// Built once, on first call, in a function-local static, so SampleRecord, RunCases and the
// single-expression tests all compile against the same laid-out fields.
const std::vector<xb::FieldDef>& SampleLayout() {
  static const std::vector<xb::FieldDef> fields = exprtest::Layout({
      Field("NAME", 'C', 10), Field("QTY", 'N', 7, 2), Field("BORN", 'D', 8),
      Field("ACTIVE", 'L', 1), Field("NOTE", 'C', 5), Field("NODATE", 'D', 8),
      Field("NEG", 'N', 5), Field("SHIPPEDDAT", 'D', 8),
  });
  return fields;
}

// "Peña" with ñ as its Windows-1252 byte.
const std::string kName = "Pe\xF1" "a      ";

// Texts follow layout order; Record right-aligns QTY and NEG as numeric fields, and NODATE's empty
// text leaves a blank date.
std::string SampleRecord() {
  return exprtest::Record(SampleLayout(), {kName, "12.50", "19991231", "T", "ab", "", "-3",
                                           "20240517"});
}

Value C(std::string s) { return Value::Char(std::move(s)); }
Value N(double n) { return Value::Num(n); }
Value L(bool b) { return Value::Logical(b); }
// A default Value is the nil that the mismatch cases expect.
const Value kNil;

struct Case {
  const char* expr;
  Value expected;
};

// Each case is compiled on its own and evaluated on the one sample record; one that fails to
// compile is already reported by MustCompile and skipped, so the others still run.
void RunCases(const std::vector<Case>& cases) {
  std::string rec = SampleRecord();
  for (const Case& c : cases) {
    auto e = exprtest::MustCompile(c.expr, SampleLayout());
    if (!e) continue;
    EXPECT_EQ(e->Evaluate(rec), c.expected) << c.expr;
  }
}

// Names match regardless of case, an alias before -> is accepted and the name after it used, and a
// blank date reads as day number 0.
TEST(ExprEval, FieldsAndLiterals) {
  RunCases({
      {"NAME", C(kName)},
      {"name", C(kName)},
      {"Orders->Name", C(kName)},
      {"QTY", N(12.5)},
      {"NEG", N(-3)},
      {"BORN", Date(1999, 12, 31)},
      {"NODATE", Value::Date(0)},
      {"ACTIVE", L(true)},
      {"shippeddate", Date(2024, 5, 17)},  // names longer than 10 characters are cut
  });
}

// Either quote may delimit text and hold the other kind; .Y. and .N. are logicals too; tabs and
// line breaks count as blanks; a number may end in a point.
TEST(ExprEval, Literals) {
  RunCases({
      {"\"it's\"", C("it's")},
      {"'say \"hi\"'", C("say \"hi\"")},
      {"''", C("")},
      {"42", N(42)},
      {"1.5+.5", N(2)},
      {"3.", N(3)},
      {".T.", L(true)},
      {".f.", L(false)},
      {".y.", L(true)},
      {".N.", L(false)},
      {"  DTOS ( BORN )\t+\r\n NOTE ", C("19991231ab   ")},
      {"((('x')))", C("x")},
  });
}

// Worked: QTY-NEG is 12.5-(-3)=15.5; NOTE holds 'ab   ', so NOTE-'cd' gives 'ab'+'cd'+'   '; two
// dates subtract to a day count, and a date plus a number is a date whichever side the number is
// on.
TEST(ExprEval, Arithmetic) {
  RunCases({
      {"QTY+1", N(13.5)},
      {"QTY-NEG", N(15.5)},
      {"-QTY", N(-12.5)},
      {"--QTY", N(12.5)},
      {"1-2-3", N(-4)},  // left to right
      {"NAME+NOTE", C(kName + "ab   ")},
      {"NOTE-'cd'", C("abcd   ")},  // the left text's trailing blanks move to the end
      {"'   '-'x'", C("x   ")},
      {"BORN+1", Date(2000, 1, 1)},
      {"1+BORN", Date(2000, 1, 1)},
      {"BORN-31", Date(1999, 11, 30)},
      {"BORN-BORN+7", N(7)},
      {"SHIPPEDDAT-BORN", N(8904)},
      {"NODATE+1", Value::Date(0)},  // a blank date stays blank
  });
}

// '=' compares only up to the right side's length, so NAME='' is true while 'Pe'=NAME is false
// because the right is longer than 'Pe'; '==' also weighs trailing blanks, so NOTE=='ab' fails
// against the stored 'ab   '; an empty left side is never found by $.
TEST(ExprEval, TextComparisons) {
  RunCases({
      {"NAME='Pe'", L(true)},  // inexact: up to the right text's length
      {"NAME='Pex'", L(false)},
      {"'Pe'=NAME", L(false)},
      {"NAME=''", L(true)},
      {"NAME=='Pe'", L(false)},
      {"NOTE=='ab   '", L(true)},
      {"NOTE=='ab'", L(false)},
      {"NAME<>'Pe'", L(false)},
      {"NAME#'Px'", L(true)},
      {"NAME!='Pe'", L(false)},
      {"'a'<'b'", L(true)},
      {"'b'<'a'", L(false)},
      {"'ab'<'abc'", L(true)},
      {"'abc'<'ab'", L(false)},
      {"'abc'<='ab'", L(true)},
      {"'abc'>='ab'", L(true)},
      {"'abc'>'ab'", L(false)},
      {"'Z'<'\xE1'", L(true)},  // unsigned bytes: á (0xE1) after Z
      {"'b'$'abc'", L(true)},
      {"'bc'$'abc'", L(true)},
      {"'d'$'abc'", L(false)},
      {"''$'abc'", L(false)},
      {"NOTE$'xab   y'", L(true)},
  });
}

// Numbers, dates and logicals compare by value; a blank date sorts below a set one and .T. above
// .F..
TEST(ExprEval, OtherComparisons) {
  RunCases({
      {"QTY>12", L(true)},
      {"QTY<=12.5", L(true)},
      {"QTY=12.5", L(true)},
      {"QTY==12.5", L(true)},
      {"QTY<>12.5", L(false)},
      {"NEG<0", L(true)},
      {"BORN>NODATE", L(true)},
      {"BORN-1<BORN", L(true)},
      {"BORN=BORN", L(true)},
      {"ACTIVE=.T.", L(true)},
      {".T.>.F.", L(true)},
  });
}

// The precedence cases tell the readings apart: .F. .AND. .T. .OR. .T. is (.F. .AND. .T.) .OR.
// .T., true, where grouping the .OR. first would give false; the next case is false if read left
// to right.
TEST(ExprEval, Logic) {
  RunCases({
      {".T..AND..F.", L(false)},
      {".T. .OR. .F.", L(true)},
      {".NOT..T.", L(false)},
      {"!ACTIVE", L(false)},
      {"!!ACTIVE", L(true)},
      {".not. active .or. qty > 10", L(true)},
      {".F. .AND. .T. .OR. .T.", L(true)},   // .AND. binds tighter than .OR.
      {".T. .OR. .T. .AND. .F.", L(true)},
      {"(.T. .OR. .T.) .AND. .F.", L(false)},
      {"QTY > 1 .AND. NAME = 'P'", L(true)},
      {".F. .AND. QTY", L(false)},  // short circuit: the number is never looked at
      {".T. .OR. NAME", L(true)},
  });
}

// STR defaults to width 10 and no decimals, so 12.5 becomes '13' right-aligned; a number too wide
// gives one '*' per column; SUBSTR takes a start below 1 as 1 and a negative length as empty; on a
// bare record string RECNO() is 0 and DELETED() false.
TEST(ExprEval, Functions) {
  RunCases({
      {"UPPER(NAME)", C("PE\xD1" "A      ")},
      {"LOWER('\xC0\xC9\xD7\xDE\xDF\xFF" "A')", C("\xE0\xE9\xD7\xFE\xDF\xFF" "a")},
      {"UPPER('\xE0\xE9\xF7\xFE\xFF\x9A" "a')", C("\xC0\xC9\xF7\xDE\xFF\x9A" "A")},
      {"DTOS(BORN)", C("19991231")},
      {"DTOS(NODATE)", C("        ")},
      {"DTOC(BORN)", C("31/12/1999")},
      {"DTOC(NODATE)", C("  /  /    ")},
      {"STR(QTY)", C("        13")},  // rounded half away from zero
      {"STR(QTY,8,2)", C("   12.50")},
      {"STR(NEG)", C("        -3")},
      {"STR(QTY,3)", C(" 13")},
      {"STR(123456,3)", C("***")},
      {"STR(QTY,4,2)", C("12.5")},  // decimals give way before the whole part
      {"STR(-0.4)", C("         0")},
      {"STR(1.005,5,2)", C(" 1.01")},
      {"STR(-2.5,4)", C("  -3")},
      {"STR(1,0)", C("")},
      {"SUBSTR(NAME,2,2)", C("e\xF1")},
      {"SUBSTR(NAME,3)", C("\xF1" "a      ")},
      {"SUBSTR(NAME,20)", C("")},
      {"SUBSTR(NAME,0,2)", C("Pe")},
      {"SUBSTR(NAME,2,-1)", C("")},
      {"LEFT(NAME,2)", C("Pe")},
      {"LEFT(NAME,-1)", C("")},
      {"LEFT(NOTE,99)", C("ab   ")},
      {"RIGHT(NOTE,4)", C("b   ")},
      {"RIGHT(NOTE,99)", C("ab   ")},
      {"TRIM(NAME)", C("Pe\xF1" "a")},
      {"RTRIM(NAME)+'|'", C("Pe\xF1" "a|")},
      {"LTRIM('  x ')", C("x ")},
      {"ALLTRIM('  x ')", C("x")},
      {"TRIM('   ')", C("")},
      {"ALLTRIM('')", C("")},
      {"VAL(' 12.5abc')", N(12.5)},
      {"VAL('-3')", N(-3)},
      {"VAL('abc')", N(0)},
      {"VAL('.5')", N(0.5)},
      {"VAL(STR(QTY,8,2))", N(12.5)},
      {"DELETED()", L(false)},
      {"RECNO()", N(0)},
      {"dtos(born)+upper(note)", C("19991231AB   ")},
  });
}

// Operands of the wrong type give nil; they must not fault or give a made-up value.
TEST(ExprEval, TypeMismatchesGiveNil) {
  // Any wrong-typed operand makes the whole result nil, and nil carries through an enclosing
  // operator, as in UPPER(QTY)+NAME.
  RunCases({
      {"UPPER(QTY)", kNil},
      {"NAME+QTY", kNil},
      {"QTY+NAME", kNil},
      {"-NAME", kNil},
      {"NAME=QTY", kNil},
      {"BORN+BORN", kNil},
      {".NOT.NAME", kNil},
      {"ACTIVE.AND.QTY", kNil},
      {"STR(NAME)", kNil},
      {"STR(QTY,'8')", kNil},
      {"DTOS(NAME)", kNil},
      {"DTOC(QTY)", kNil},
      {"SUBSTR(NAME,'1')", kNil},
      {"VAL(QTY)", kNil},
      {"QTY$'123'", kNil},
      {"UPPER(QTY)+NAME", kNil},
      {"BORN+999999999", kNil},  // past year 9999
      {"BORN-999999999", kNil},
  });
}

// A record shorter than the layout (a damaged table) reads its missing bytes as
// blanks.
TEST(ExprEval, ShortRecordReadsBlanks) {
  // Worked: on " Ab" NAME reads 'Ab' plus 8 blanks and BORN is missing, so DTOS gives 8 blanks, 18
  // characters in all, and QTY reads as 0.
  auto e = exprtest::MustCompile("NAME+DTOS(BORN)+STR(QTY,3)", SampleLayout());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Evaluate(" Ab"), C("Ab" + std::string(16, ' ') + "  0"));
  // With no bytes at all every field reads blank.
  EXPECT_EQ(e->Evaluate(""), C(std::string(18, ' ') + "  0"));
  // Cut inside QTY: "  1" of "  12.50" is left.
  EXPECT_EQ(e->Evaluate(SampleRecord().substr(0, 14)), C(kName + std::string(8, ' ') + "  1"));
}

// Reusing one result value across records must not leak text from an earlier one.
TEST(ExprEval, EvaluateIntoReusesTheValue) {
  // The second record's NOTE is shorter, so text left in out from the first would show as extra
  // bytes.
  auto e = exprtest::MustCompile("TRIM(NOTE)+DTOS(NODATE)", SampleLayout());
  ASSERT_TRUE(e);
  Value out;
  e->EvaluateInto(exprtest::Record(SampleLayout(), {"", "", "", "", "abcde"}), &out);
  EXPECT_EQ(out, C("abcde        "));
  e->EvaluateInto(exprtest::Record(SampleLayout(), {"", "", "", "", "x"}), &out);
  EXPECT_EQ(out, C("x        "));
  // Then a numeric result written into the same out must drop the text it held.
  e = exprtest::MustCompile("QTY", SampleLayout());
  e->EvaluateInto(SampleRecord(), &out);
  EXPECT_EQ(out, N(12.5));
  EXPECT_TRUE(out.str.empty());
}

}  // namespace
