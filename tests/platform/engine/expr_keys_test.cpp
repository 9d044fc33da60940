// The key and filter expressions the system stores in its index files and datasets,
// and the result type and length that fix a tag's key length.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dbf_table.h"
#include "expr_fixture.h"
#include "temp_dir.h"

namespace {

using exprtest::Field;
using xb::Type;
using xb::Value;

// Estado$' T' is true only when the one-character ESTADO, the sixth text here, is a blank or 'T'.
TEST(ExprKeys, PendingAndMovedFilter) {
  auto fields = exprtest::DiaryLayout();
  auto e = exprtest::MustCompile("Estado$' T'", fields);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->result_type(), Type::kLogical);
  struct {
    const char* state;
    bool shown;
  } cases[] = {{" ", true}, {"R", false}, {"C", false}, {"T", true}};
  for (const auto& c : cases) {
    std::string rec = exprtest::Record(fields, {"20240517", "0930", "A7", "", "03", c.state});
    EXPECT_EQ(e->Evaluate(rec), Value::Logical(c.shown)) << "state '" << c.state << "'";
  }
}

// Every key is DTOS's 8 characters plus HORA's 4 and one 2-wide field, 14 in all, and
// result_length reports that from the layout alone; a blank record gives 14 blanks, DTOS of a
// blank date supplying 8 of them.
TEST(ExprKeys, DiaryTagKeys) {
  auto fields = exprtest::DiaryLayout();
  std::string rec = exprtest::Record(fields, {"20240517", "0930", "A7", "J1", "03", "R"});
  std::string blank_rec = exprtest::Record(fields, {});
  struct {
    const char* expr;
    const char* key;
  } cases[] = {
      {"Dtos(Fecha)+Hora+Evento", "202405170930A7"},
      {"Controla+Dtos(Fecha)+Hora", "03202405170930"},
      {"Evento+Dtos(Fecha)+Hora", "A7202405170930"},
  };
  for (const auto& c : cases) {
    auto e = exprtest::MustCompile(c.expr, fields);
    ASSERT_TRUE(e);
    // text() keeps the source as written, mixed case included.
    EXPECT_EQ(e->text(), c.expr);
    EXPECT_EQ(e->result_type(), Type::kChar) << c.expr;
    EXPECT_EQ(e->result_length(), 14u) << c.expr;
    EXPECT_EQ(e->Evaluate(rec), Value::Char(c.key)) << c.expr;
    EXPECT_EQ(e->Evaluate(blank_rec), Value::Char(std::string(14, ' '))) << c.expr;
  }
}

// Lengths come from the layout: 1+8=9, STR's default 10, 12+1=13, DTOC's 10, LEFT's 5 plus
// SUBSTR's 4 = 9; numeric results report 8 and logicals 1 whatever the field width, and a nil
// result 0.
TEST(ExprKeys, ResultTypeAndLength) {
  auto fields = exprtest::Layout({Field("TYPE", 'C', 1), Field("DATE", 'D', 8),
                                  Field("DESCR", 'C', 50), Field("AMOUNT", 'N', 9, 2),
                                  Field("DONE", 'L', 1)});
  struct {
    const char* expr;
    Type type;
    size_t length;
  } cases[] = {
      {"UPPER(type)+DTOS(date)", Type::kChar, 9},
      {"DESCR", Type::kChar, 50},
      {"STR(AMOUNT)", Type::kChar, 10},
      {"STR(AMOUNT,12,2)+TYPE", Type::kChar, 13},
      {"DTOC(DATE)", Type::kChar, 10},
      {"LEFT(DESCR,5)+SUBSTR(DESCR,3,4)", Type::kChar, 9},
      {"AMOUNT", Type::kNumeric, 8},
      {"AMOUNT+1", Type::kNumeric, 8},
      {"DATE", Type::kDate, 8},
      {"DATE+30", Type::kDate, 8},
      {"DONE", Type::kLogical, 1},
      {"TYPE='A' .AND. .NOT. DONE", Type::kLogical, 1},
      {"UPPER(AMOUNT)", Type::kNil, 0},
  };
  for (const auto& c : cases) {
    auto e = exprtest::MustCompile(c.expr, fields);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->result_type(), c.type) << c.expr;
    EXPECT_EQ(e->result_length(), c.length) << c.expr;
  }
  // Lowercase names resolve, and UPPER raises the stored 'a'.
  auto e = exprtest::MustCompile("UPPER(type)+DTOS(date)", fields);
  EXPECT_EQ(e->Evaluate(exprtest::Record(fields, {"a", "20171203", "x"})),
            Value::Char("A20171203"));
}

// Three STRs at the default width 10 plus DTOC's 10 make a 40-character key.
const char kMascDiag[] = "STR(CODIMASC)+DTOC(FECHRESU)+STR(CODIDIAG)+STR(CODITRAT)";

TEST(ExprKeys, NumbersAndDatesAsText) {
  auto fields = exprtest::Layout({Field("CODIMASC", 'N', 6), Field("FECHRESU", 'D', 8),
                                  Field("CODIDIAG", 'N', 4), Field("CODITRAT", 'N', 4),
                                  Field("TIPODIAG", 'C', 1)});
  auto e = exprtest::MustCompile(kMascDiag, fields);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->result_type(), Type::kChar);
  EXPECT_EQ(e->result_length(), 40u);
  struct {
    std::vector<std::string> fields;
    const char* key;
  } cases[] = {
      {{"0", "19000101", "0", "0"}, "         001/01/1900         0         0"},
      {{"3845", "20020202", "510", "1003"}, "      384502/02/2002       510      1003"},
      {{"", "", "", ""}, "         0  /  /             0         0"},
  };
  // A blank number reads as 0 and a blank date gives '  /  /    ' from DTOC, so an empty record
  // still yields a full 40-character key.
  for (const auto& c : cases) {
    EXPECT_EQ(e->Evaluate(exprtest::Record(fields, c.fields)), Value::Char(c.key)) << c.key;
  }
}

// The same expression over a table another program indexed: our keys must be the
// ones it stored.
TEST(ExprKeys, ForeignResultsTableKeys) {
  JTEST_REQUIRE_FOREIGN(dir);
  std::unique_ptr<xb::DbfTable> table;
  xb::Status st = xb::DbfTable::Open(dir + "/foxpro2dos-vetgh/RESULTAD.DBF",
                                     xb::OpenMode::kShared, true, &table);
  ASSERT_TRUE(st.ok()) << st.ToString();
  // Compiled against the fields read from the table's own header, so the 40 is derived from its
  // stored widths rather than from a hand-written layout.
  auto e = exprtest::MustCompile(kMascDiag, table->fields());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->result_length(), 40u);
  struct {
    uint32_t recno;
    const char* key;
  } cases[] = {
      {982, "         001/01/1900         0         0"},
      {1411, "         010/09/1996      9905       114"},
      {285, "         517/05/1993       727       605"},
      {13, "         702/10/1990       104      9999"},
      {232, "         708/11/1993       916       801"},
      {1999, "      384502/02/2002       510      1003"},
      {2036, "      452910/01/2004       203       508"},
  };
  // The keys mix code lengths from one to four digits, each of which must land right-aligned in
  // its 10 columns.
  for (const auto& c : cases) {
    std::string rec;
    ASSERT_TRUE(table->ReadRecord(c.recno, &rec).ok());
    EXPECT_EQ(e->Evaluate(rec), Value::Char(c.key)) << "record " << c.recno;
  }
}

// A table with no records still carries its fields, and type and length need only those: 'type'
// and 'date' resolve regardless of case, giving 1+8=9.
TEST(ExprKeys, ForeignEmptyTableExpression) {
  JTEST_REQUIRE_FOREIGN(dir);
  std::unique_ptr<xb::DbfTable> table;
  xb::Status st = xb::DbfTable::Open(dir + "/vfp-himalayan-empty/filters.DBF",
                                     xb::OpenMode::kShared, true, &table);
  ASSERT_TRUE(st.ok()) << st.ToString();
  auto e = exprtest::MustCompile("UPPER(type)+DTOS(date)", table->fields());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->result_type(), Type::kChar);
  EXPECT_EQ(e->result_length(), 9u);
}

}  // namespace
