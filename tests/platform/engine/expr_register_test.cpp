// Functions the program registers and then names in key expressions stored in index
// files (the notes store's key function is one; here a made-up one plays its part).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "expr_fixture.h"

namespace {

using exprtest::Field;
using xb::Type;
using xb::Value;

// The note number in 4 big-endian bytes, right-aligned in 6 digits (asterisks when
// wider), then the piece byte.
Value TestNoteKey(const std::vector<Value>& args) {
  const std::string& s = args[0].str;
  if (args[0].type != Type::kChar || s.size() < 5) return Value::Char(std::string(7, '?'));
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n = n << 8 | static_cast<unsigned char>(s[i]);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%6u", n);
  std::string key = n > 999999 ? std::string(6, '*') : std::string(digits);
  return Value::Char(key + s[4]);
}

std::vector<xb::FieldDef> NotesLayout() {
  return exprtest::Layout(
      {Field("DBT_INDICE", 'C', 4), Field("DBT_ORDEN", 'C', 1), Field("DBT_MEMO", 'C', 512)});
}

std::string Note(uint32_t n, char piece) {
  std::string key{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
  return exprtest::Record(NotesLayout(), {key, std::string(1, piece), "text"});
}

TEST(ExprRegister, MadeUpKeyFunction) {
  xb::RegisterFunction("TestNoteKey", 1, 1, TestNoteKey);
  EXPECT_TRUE(xb::IsFunctionRegistered("testnotekey"));
  EXPECT_TRUE(xb::IsFunctionRegistered("TESTNOTEKEY"));
  EXPECT_TRUE(xb::IsFunctionRegistered("dtos"));  // built-ins count as known
  EXPECT_FALSE(xb::IsFunctionRegistered("NoSuchFunction"));

  // Stored in two spellings by the program; both must compile.
  for (const char* text :
       {"TestNoteKey(dbt_indice+dbt_orden)", "testnotekey(DBT_INDICE+DBT_ORDEN)"}) {
    auto e = exprtest::MustCompile(text, NotesLayout());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->result_type(), Type::kChar);
    EXPECT_EQ(e->result_length(), 7u);  // a free piece: six asterisks and a blank
    EXPECT_EQ(e->Evaluate(Note(1, '\x01')), Value::Char("     1\x01"));
    EXPECT_EQ(e->Evaluate(Note(300, '\x02')), Value::Char("   300\x02"));
    EXPECT_EQ(e->Evaluate(Note(70000, '\x01')), Value::Char(" 70000\x01"));
    EXPECT_EQ(e->Evaluate(exprtest::Record(NotesLayout(), {})), Value::Char("****** "));
  }

  std::unique_ptr<xb::Expression> e;
  xb::Status st = xb::Expression::Compile("TestNoteKey()", NotesLayout(), &e);
  EXPECT_EQ(st.code(), xb::Status::Code::kInvalidArgument);
  EXPECT_NE(st.message().find("TESTNOTEKEY takes 1 argument, not 0"), std::string::npos)
      << st.message();
}

TEST(ExprRegister, ArgumentsArriveEvaluated) {
  auto fields = exprtest::DiaryLayout();
  xb::RegisterFunction("TestTypes", 0, 5, [](const std::vector<Value>& args) {
    std::string types;
    for (const Value& v : args) types += static_cast<char>(v.type);
    return Value::Char(types);
  });
  struct {
    const char* expr;
    const char* types;
  } cases[] = {
      {"TestTypes()", ""},
      {"TestTypes(1, 'x', Fecha, .T., UPPER(Numero))", "NCDLU"},
      {"TestTypes(Hora+Evento)", "C"},
  };
  for (const auto& c : cases) {
    auto e = exprtest::MustCompile(c.expr, fields);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Evaluate(exprtest::Record(fields, {})), Value::Char(c.types)) << c.expr;
  }
  std::unique_ptr<xb::Expression> e;
  EXPECT_FALSE(xb::Expression::Compile("TestTypes(1,2,3,4,5,6)", fields, &e).ok());
}

// A registered function that throws or is empty gives nil; the engine itself never
// lets an exception out.
TEST(ExprRegister, MisbehavingFunctionsGiveNil) {
  auto fields = exprtest::DiaryLayout();
  xb::RegisterFunction("TestThrows", 1, 1, [](const std::vector<Value>& args) {
    return Value::Char(args[0].str.substr(10));  // throws out_of_range on short text
  });
  xb::RegisterFunction("TestEmpty", 0, 0, xb::ExprFunction());
  auto e = exprtest::MustCompile("TestThrows(Hora)", fields);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->result_type(), Type::kNil);
  EXPECT_EQ(e->Evaluate(exprtest::Record(fields, {})), Value());
  e = exprtest::MustCompile("TestEmpty()", fields);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Evaluate(""), Value());
}

TEST(ExprRegister, ReplacingAFunction) {
  auto fields = exprtest::DiaryLayout();
  xb::RegisterFunction("TestVersion", 0, 0, [](const std::vector<Value>&) {
    return Value::Char("one");
  });
  xb::RegisterFunction("testversion", 0, 0, [](const std::vector<Value>&) {
    return Value::Char("two");
  });
  auto e = exprtest::MustCompile("TestVersion()", fields);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Evaluate(""), Value::Char("two"));
}

// A registered function may evaluate another expression while its caller is half way
// through its own; neither may see the other's intermediate values.
TEST(ExprRegister, NestedEvaluation) {
  auto fields = exprtest::DiaryLayout();
  static std::unique_ptr<xb::Expression> inner;
  inner = exprtest::MustCompile("UPPER(Hora)+'-'+Evento", fields);
  ASSERT_TRUE(inner);
  xb::RegisterFunction("TestInner", 1, 1, [fields](const std::vector<Value>& args) {
    return inner->Evaluate(exprtest::Record(fields, {"", args[0].str, "zz"}));
  });
  auto outer = exprtest::MustCompile("Hora+'|'+TestInner(Evento+'b')+'|'+Dtos(Fecha)", fields);
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->Evaluate(exprtest::Record(fields, {"20240517", "0930", "a"})),
            Value::Char("0930|A B -zz|20240517"));
  inner.reset();
}

TEST(ExprRegister, SameExpressionOnSeveralThreads) {
  auto fields = exprtest::DiaryLayout();
  auto e = exprtest::MustCompile("Dtos(Fecha)+Hora+Evento", fields);
  ASSERT_TRUE(e);
  auto work = [&](const std::string& hora, int* failures) {
    std::string rec = exprtest::Record(fields, {"20240517", hora, "A7"});
    Value want = Value::Char("20240517" + hora + "A7");
    for (int i = 0; i < 20000; ++i) {
      if (e->Evaluate(rec) != want) ++*failures;
    }
  };
  int f1 = 0, f2 = 0;
  std::thread t1(work, "0930", &f1);
  std::thread t2(work, "1745", &f2);
  t1.join();
  t2.join();
  EXPECT_EQ(f1 + f2, 0);
}

}  // namespace
