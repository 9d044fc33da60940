// Whole-tag oracle on index files written by FoxPro for MS-DOS and Visual FoxPro:
// walking a tag must give exactly the order the table's records define.
#include <gtest/gtest.h>

#include "cdx_test_util.h"
#include "engine/cdx_file.h"
#include "engine/tools.h"
#include "temp_dir.h"

namespace xb {
namespace {

// One tag to check: table and index paths under the samples directory, the tag's name, the key
// kind and length it must report, and how many entries it must hold (0 for an empty table).
struct OracleCase {
  const char* table;
  const char* index;
  const char* tag;
  KeyKind kind;
  uint16_t key_length;
  size_t keys;
};

// FoxPro 2.x tables: the expected order is rebuilt from the records.
TEST(CdxForeignTest, FoxProTagsWalkInTheOrderTheirRecordsDefine) {
  JTEST_REQUIRE_FOREIGN(dir);
  const OracleCase cases[] = {
      {"foxpro2dos-vetgh/TIPOVACU.DBF", "foxpro2dos-vetgh/TIPOVACU.CDX", "CODIVACU", KeyKind::kBinary, 8, 32},
      {"foxpro2dos-vetgh/TIPOVACU.DBF", "foxpro2dos-vetgh/TIPOVACU.CDX", "DESCVACU", KeyKind::kChar, 20, 32},
      {"foxpro2dos-vetgh/TIPODIAG.DBF", "foxpro2dos-vetgh/TIPODIAG.CDX", "CODIDIAG", KeyKind::kBinary, 8, 331},
      {"foxpro2dos-vetgh/TIPODIAG.DBF", "foxpro2dos-vetgh/TIPODIAG.CDX", "DESCDIAG", KeyKind::kChar, 60, 331},
      {"foxpro2dos-vetgh/RESULTAD.DBF", "foxpro2dos-vetgh/RESULTAD.CDX", "MASCDIAG", KeyKind::kChar, 40, 2037},
      {"vfp-himalayan-empty/filters.DBF", "vfp-himalayan-empty/filters.CDX", "INDXFLTR", KeyKind::kChar, 9, 0},
  };
  for (const OracleCase& c : cases) {
    // Private copies: an exclusive open of the samples themselves would fail while
    // another test running beside this one reads them.
    jtest::TempDir copies;
    const std::string table_path = copies.File("table.dbf"), index_path = copies.File("table.cdx");
    ASSERT_TRUE(jtest::CopyFile(dir + "/" + c.table, table_path));
    ASSERT_TRUE(jtest::CopyFile(dir + "/" + c.index, index_path));
    // Each pass opens the same private copies; the table and index objects are scoped to the pass
    // and destroyed before the next mode opens them.
    for (OpenMode mode : {OpenMode::kShared, OpenMode::kExclusive}) {
      SCOPED_TRACE(std::string(c.index) + " " + c.tag +
                   (mode == OpenMode::kShared ? " shared" : " exclusive"));
      std::unique_ptr<DbfTable> table;
      Status s = DbfTable::Open(table_path, mode, true, &table);
      ASSERT_TRUE(s.ok()) << s.ToString();
      std::unique_ptr<CdxFile> index;
      s = CdxFile::Open(index_path, mode, true, &table->fields(), &index);
      ASSERT_TRUE(s.ok()) << s.ToString();
      CdxTag* tag = index->FindTag(c.tag);
      ASSERT_NE(tag, nullptr);
      EXPECT_EQ(tag->kind(), c.kind);
      EXPECT_EQ(tag->key_length(), c.key_length);

      // The expected entries are rebuilt from the table's records as pairs of key bytes and record
      // number, in the order the tag must give; for TIPODIAG's two tags that is 331 entries each.
      const auto expected = cdxtest::ExpectedEntries(table.get(), tag);
      ASSERT_EQ(expected.size(), c.keys);
      const auto forward = cdxtest::WalkForward(tag);
      // Sizes are checked first so the indexed comparisons below stay inside both vectors.
      ASSERT_EQ(forward.size(), expected.size());
      for (size_t i = 0; i < expected.size(); ++i) {
        // Record numbers are compared before keys, and keys as hex text so a mismatch prints
        // readable bytes even for binary keys.
        ASSERT_EQ(forward[i].second, expected[i].second) << "entry " << i;
        ASSERT_EQ(cdxtest::Hex(forward[i].first), cdxtest::Hex(expected[i].first)) << "entry " << i;
      }
      // The backward walk must compare equal to the forward list, entry for entry.
      EXPECT_EQ(cdxtest::WalkBackward(tag), forward);

      std::vector<std::string> problems;
      s = CheckIndex(table.get(), index.get(), &problems);
      ASSERT_TRUE(s.ok()) << s.ToString();
      // problems.front() is reached only when the list is not empty, because gtest evaluates a
      // streamed message only when the expectation fails.
      EXPECT_TRUE(problems.empty()) << problems.front();
    }
  }
}

// Tags list in the order of their header offsets, each with its stored expression; a name need not
// match its expression (SHIPPERID holds "shipvia"), so FindTag must go by name.
TEST(CdxForeignTest, TagsListInCreationOrderWithTheirExpressions) {
  JTEST_REQUIRE_FOREIGN(dir);
  struct Case {
    const char* index;
    std::vector<std::string> names;  // header-offset order
    std::vector<std::string> expressions;
  };
  const Case cases[] = {
      {"foxpro2dos-vetgh/TIPOVACU.CDX", {"CODIVACU", "DESCVACU"}, {"CODIVACU", "DESCVACU"}},
      {"foxpro2dos-vetgh/RESULTAD.CDX",
       {"MASCDIAG"},
       {"STR(CODIMASC)+DTOC(FECHRESU)+STR(CODIDIAG)+STR(CODITRAT)"}},
      {"vfp-northwind/orders.cdx",
       {"ORDERDATE", "SHIPPEDDAT", "EMPLOYEEID", "SHIPPERID", "ORDERID", "CUSTOMERID"},
       {"orderdate", "shippeddate", "employeeid", "shipvia", "orderid", "customerid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    std::unique_ptr<CdxFile> index;
    // Opened without fields: only listing is needed, so the expressions are not compiled.
    Status s = CdxFile::Open(dir + "/" + c.index, OpenMode::kShared, true, nullptr, &index);
    ASSERT_TRUE(s.ok()) << s.ToString();
    ASSERT_EQ(index->tag_count(), static_cast<int>(c.names.size()));
    for (int i = 0; i < index->tag_count(); ++i) {
      EXPECT_EQ(index->tag(i)->name(), c.names[i]);
      EXPECT_EQ(index->tag(i)->expression(), c.expressions[i]);
      // FindTag must hand back the very object tag(i) gives.
      EXPECT_EQ(index->FindTag(c.names[i]), index->tag(i));
    }
    EXPECT_EQ(index->FindTag("no such tag"), nullptr);
  }
}

// Visual FoxPro keys carry a NULL-marker byte this engine does not write, so the
// file is opened without fields and checked by record order.
TEST(CdxForeignTest, VisualFoxProTagsWalkInTheirRecordOrder) {
  JTEST_REQUIRE_FOREIGN(dir);
  struct Case {
    const char* tag;
    std::vector<uint32_t> first;
    uint32_t last;
  };
  // For each tag, the record numbers its first entries must have and that of its last entry; a
  // last of 0 means the last entry is not checked.
  const Case cases[] = {
      {"ORDERDATE", {1, 2, 3, 4, 5}, 830},
      {"SHIPPEDDAT", {761, 772, 792, 793, 798}, 0},
      {"CUSTOMERID", {396, 445, 455, 588, 705, 764}, 797},
      {"ORDERID", {1, 2, 3}, 830},
      {"EMPLOYEEID", {11, 23, 28, 38, 45}, 0},
      {"SHIPPERID", {2, 4, 11, 13, 18}, 0},
  };
  // One index is opened once and shared by every case.
  std::unique_ptr<CdxFile> index;
  Status s = CdxFile::Open(dir + "/vfp-northwind/orders.cdx", OpenMode::kShared, true, nullptr, &index);
  ASSERT_TRUE(s.ok()) << s.ToString();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    CdxTag* tag = index->FindTag(c.tag);
    ASSERT_NE(tag, nullptr);
    const auto forward = cdxtest::WalkForward(tag);
    // Every tag of this index must hold all 830 records.
    ASSERT_EQ(forward.size(), 830u);
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(forward[i].second, c.first[i]) << i;
    if (c.last != 0) {
      EXPECT_EQ(forward.back().second, c.last);
    }
    // Sized 831 so record numbers 1 to 830 index it directly; with 830 entries, no number out of
    // range and none twice, the walk holds each record exactly once.
    std::vector<bool> seen(831, false);
    for (size_t i = 0; i < forward.size(); ++i) {
      // The range checks come before seen[] is indexed, so a bad record number stops the test
      // instead of reading past the vector.
      ASSERT_GE(forward[i].second, 1u);
      ASSERT_LE(forward[i].second, 830u);
      EXPECT_FALSE(seen[forward[i].second]) << "record " << forward[i].second << " twice";
      seen[forward[i].second] = true;
    }
    EXPECT_EQ(cdxtest::WalkBackward(tag), forward);
  }
  // With the table's fields these tags cannot be maintained: opening says so.
  std::unique_ptr<DbfTable> table;
  // If the table itself cannot be opened, the last check is skipped rather than failed.
  s = DbfTable::Open(dir + "/vfp-northwind/orders.dbf", OpenMode::kShared, true, &table);
  if (s.ok()) {
    std::unique_ptr<CdxFile> with_fields;
    s = CdxFile::Open(dir + "/vfp-northwind/orders.cdx", OpenMode::kShared, true, &table->fields(),
                      &with_fields);
    // Given the table's fields, opening this index must fail.
    EXPECT_FALSE(s.ok());
  }
}

}  // namespace
}  // namespace xb
