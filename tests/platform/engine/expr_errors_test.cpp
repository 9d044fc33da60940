// Text that does not compile is an InvalidArgument naming what is wrong and the whole
// expression; no input, however odd, may crash the compiler or the evaluator.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "expr_fixture.h"

namespace {

using xb::Expression;
using xb::Status;

// Every case must fail Compile with kInvalidArgument, carry its fragment, quote the whole text and
// leave the output null. Names resolve against DiaryLayout regardless of case, so 'Fecha' and
// 'Hora' are known while 'Horas' and 'Nope' are not, even after an alias arrow.
TEST(ExprErrors, RefusedWithAMessage) {
  auto fields = exprtest::DiaryLayout();
  struct {
    std::string expr;
    // Matched with find, so a fragment need only be a substring: the 300-X case checks just
    // "unknown field", whatever name the message goes on to quote.
    const char* message;  // must occur in the error message
  } cases[] = {
      {"NOPE", "unknown field 'NOPE'"},
      {"DTOS(Fecha)+Horas", "unknown field 'Horas'"},
      {"X->Nope", "unknown field 'Nope'"},
      {"FOO(Fecha)", "unknown function 'FOO'"},
      {"Hora(1)", "unknown function 'Hora'"},
      {"Fecha +", "unexpected end"},
      {"Fecha Hora", "unexpected 'Hora' at column 7"},
      {"Hora 'x'", "unexpected text 'x'"},
      {"(Fecha", "'(' without a matching ')' at column 1"},
      {"((Hora)", "'(' without a matching ')'"},
      {"Fecha)", "')' without a matching '('"},
      {"DTOS(Fecha", "'(' of DTOS without a matching ')'"},
      {"DTOS(Fecha Hora)", "unexpected 'Hora'"},
      {"STR()", "STR takes 1 to 3 arguments, not 0"},
      {"str(1,2,3,4)", "STR takes 1 to 3 arguments, not 4"},
      {"DTOS(Fecha, Hora)", "DTOS takes 1 argument, not 2"},
      {"DELETED(1)", "DELETED takes 0 arguments, not 1"},
      {"UPPER(,)", "unexpected ','"},
      {"", "empty expression"},
      {"   ", "empty expression"},
      {"'abc", "text without closing quote"},
      {"Hora = \"abc", "text without closing quote"},
      {"Fecha @ Hora", "unknown symbol '@'"},
      {".X.", "unknown symbol '.X.'"},
      {".AND", "unknown symbol '.AND'"},
      {"X->", "unexpected end"},
      {"X->1", "unexpected '1'"},
      {"1 = 2 = 3", "unexpected '='"},
      {"Hora $", "unexpected end"},
      {".NOT.", "unexpected end"},
      {"()", "unexpected ')'"},
      {"[Hora]", "unknown symbol '['"},
      {std::string(200, '(') + "1" + std::string(200, ')'), "nesting too deep"},
      {std::string(500, '!') + ".T.", "nesting too deep"},
      {std::string(500, '-') + "1", "nesting too deep"},
      {std::string(300, 'X') + "", "unknown field"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<Expression> e;
    Status st = Expression::Compile(c.expr, fields, &e);
    EXPECT_EQ(st.code(), Status::Code::kInvalidArgument) << c.expr;
    EXPECT_NE(st.message().find(c.message), std::string::npos)
        << "expected \"" << c.message << "\" in: " << st.message();
    // The raw text must appear between double quotes, so for the nesting cases the message has to
    // carry the full input of several hundred characters.
    EXPECT_NE(st.message().find("\"" + c.expr + "\""), std::string::npos)
        << "the whole expression should be quoted in: " << st.message();
    // A failed compile must hand back no partial expression, so callers may test the pointer
    // alone.
    EXPECT_EQ(e, nullptr) << c.expr;
  }
}

// Long flat chains are not nesting: they compile and evaluate without deep recursion.
TEST(ExprErrors, LongChainsAreFine) {
  auto fields = exprtest::DiaryLayout();
  // sum ends as 20000 ones joined by '+', and ors as 20000 .F. terms joined by .OR., each one flat
  // chain of 19999 operators with no parentheses.
  std::string sum = "1";
  std::string ors = ".F.";
  for (int i = 1; i < 20000; ++i) {
    sum += "+1";
    ors += ".OR..F.";
  }
  auto e = exprtest::MustCompile(sum, fields);
  ASSERT_TRUE(e);
  // The sum reads no field, so the empty record is enough.
  EXPECT_EQ(e->Evaluate(""), xb::Value::Num(20000));
  // Only the final term can be true, so the evaluator must get through all 20000 false ones first;
  // ESTADO is the sixth field, which the record sets to 'T'.
  e = exprtest::MustCompile(ors + ".OR.Estado='T'", fields);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Evaluate(exprtest::Record(fields, {"", "", "", "", "", "T"})),
            xb::Value::Logical(true));
}

// Random text made of the language's pieces and stray bytes: compiling either
// succeeds or fails with InvalidArgument, and evaluating on odd records never faults
// (the sanitizers watch for the rest).
TEST(ExprErrors, RandomTextNeverCrashes) {
  auto fields = exprtest::DiaryLayout();
  // Pieces include unclosed quotes and parentheses, bare arrows, oversized numbers, a non-ASCII
  // byte and an embedded NUL, so the tokenizer meets input it must refuse or survive.
  const std::vector<std::string> pieces = {
      "Fecha", "Hora", "Evento", "Numero", "Estado", "X->", "DTOS(", "DTOC(", "STR(",
      "UPPER(", "LOWER(", "SUBSTR(", "LEFT(", "RIGHT(", "TRIM(", "LTRIM(", "ALLTRIM(",
      "VAL(", "DELETED()", "RECNO()", "(", ")", ",", "+", "-", "=", "==", "<>", "#", "!=",
      "<", "<=", ">", ">=", "$", "!", ".AND.", ".OR.", ".NOT.", ".T.", ".F.", "'", "\"",
      "'ab'", "\"x\"", "1", "0", "-5", "999999999", "1.5", ".", " ", "->", "\xF1",
      std::string(1, '\0'),
      "@", "[", "1e308", "99999999999999999999"};
  // A fixed seed gives every run the same texts, so a failure reproduces.
  std::mt19937 rng(20240517);
  // Records range from empty and one-byte ones, shorter than the layout, through blank and typical
  // ones to one with odd bytes in several fields and '*' in NUMERO.
  std::vector<std::string> records = {
      "", " ", exprtest::Record(fields, {}),
      exprtest::Record(fields, {"20240517", "0930", "A7", "J1", "03", "T", "", "", "", "12"}),
      exprtest::Record(fields, {"99999999", "\xFF\xFF", std::string("\0\x01", 2), "", "", "", "",
                                "", "", "****"}),
  };
  // Forty random bytes: longer than the 33-byte diary record, with an arbitrary deletion flag.
  std::string garbage(40, '\0');
  for (char& c : garbage) c = static_cast<char>(rng());
  records.push_back(garbage);

  int compiled = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    // Each text joins 1 to 12 picks.
    int n = 1 + static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) {
      // About one pick in eight is a raw byte, which may be NUL or a control character, instead of
      // a piece.
      if (rng() % 8 == 0) {
        text += static_cast<char>(rng());
      } else {
        text += pieces[rng() % pieces.size()];
      }
    }
    std::unique_ptr<Expression> e;
    Status st = Expression::Compile(text, fields, &e);
    if (!st.ok()) {
      ASSERT_EQ(st.code(), Status::Code::kInvalidArgument) << text;
      ASSERT_FALSE(st.message().empty());
      continue;
    }
    ++compiled;
    ASSERT_TRUE(e) << text;
    // Every compiled expression runs over all six records; the results are thrown away.
    for (const std::string& rec : records) e->Evaluate(rec);
  }
  // The generator must reach the evaluator, not only the error paths.
  EXPECT_GT(compiled, 500);
}

}  // namespace
