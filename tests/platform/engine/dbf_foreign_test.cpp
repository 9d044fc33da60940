// Tables written by other programs: every header and descriptor must read as the
// writing program meant it, and every record must be reachable.
#include <gtest/gtest.h>

#include "dbf_test_util.h"
#include "engine/dbf_table.h"
#include "temp_dir.h"

namespace xb {
namespace {

// One foreign table's expected header values, its descriptor list as DescribeFields spells it, and
// the 1-based numbers of records flagged deleted, listed in ascending order because the reading
// loop collects them that way.
struct ForeignTable {
  const char* file;
  uint8_t version;
  int year, month, day;
  uint32_t records;
  uint16_t header_length, record_length;
  uint8_t flags, codepage;
  const char* fields;  // NAME TYPE WIDTH DECIMALS, separated by ';'
  std::vector<uint32_t> deleted;
};

// Header lengths follow 32 + 32 per field + 1, plus a 263-byte backlink for Visual FoxPro:
// orders.dbf gives 32 + 15*32 + 1 + 263 = 776. Record lengths are the widths plus one flag byte:
// TIPOVACU gives 1 + 3 + 20 = 24.
const ForeignTable kForeign[] = {
    {"foxpro2dos-vetgh/TIPOVACU.DBF", 0x03, 2006, 2, 8, 32, 97, 24, 0x01, 0x00,
     "CODIVACU N 3 0;DESCVACU C 20 0", {}},
    {"foxpro2dos-vetgh/TIPODIAG.DBF", 0x03, 2010, 8, 25, 331, 129, 67, 0x01, 0x00,
     "CODIDIAG N 4 0;GRUPDIAG C 2 0;DESCDIAG C 60 0", {}},
    {"foxpro2dos-vetgh/RESULTAD.DBF", 0x03, 2004, 2, 14, 2037, 193, 24, 0x01, 0x00,
     "CODIMASC N 6 0;FECHRESU D 8 0;CODIDIAG N 4 0;CODITRAT N 4 0;TIPODIAG C 1 0", {1999}},
    {"vfp-northwind/orders.dbf", 0x32, 2009, 8, 15, 830, 776, 208, 0x01, 0x03,
     "ORDERID I 4 0;CUSTOMERID V 5 0;EMPLOYEEID I 4 0;ORDERDATE D 8 0;REQUIREDDA D 8 0;"
     "SHIPPEDDAT D 8 0;SHIPVIA I 4 0;FREIGHT Y 8 4;SHIPNAME V 40 0;SHIPADDRES V 60 0;"
     "SHIPCITY V 15 0;SHIPREGION V 15 0;SHIPPOSTAL V 10 0;SHIPCOUNTR V 15 0;_NullFlags 0 3 0",
     {}},
    {"vfp-himalayan-empty/filters.DBF", 0xF5, 2017, 12, 3, 0, 161, 70, 0x01, 0x04,
     "TYPE C 1 0;DATE D 8 0;DESCR C 50 0;FILTER M 10 0", {}},
    {"fox2x-format-phpxbase/pr90.dbf", 0xF5, 2020, 9, 11, 5, 609, 505, 0x00, 0x00,
     "ACCOUNT N 8 0;UCODE C 36 0;SDATE D 8 0;NOTE C 300 0;PRI L 1 0;AUTOLD L 1 0;DUE D 8 0;"
     "UNAME C 10 0;OTH1 C 10 0;OTH2 C 10 0;N1 N 9 2;N2 N 10 0;NOTEMEMO M 10 0;LSTUSER C 10 0;"
     "LSTUPDATE C 14 0;STIME C 8 0;SUBJECT C 50 0;TEMP18 C 1 0",
     {}},
};

// Joins each field as "NAME TYPE WIDTH DECIMALS", in table order and separated by ';', so the
// whole descriptor list compares as one string; with no fields the result is empty.
std::string DescribeFields(const std::vector<FieldDef>& fields) {
  std::string out;
  for (const FieldDef& f : fields) {
    if (!out.empty()) out += ";";
    out += f.name + " " + f.type + " " + std::to_string(f.width) + " " +
           std::to_string(f.decimals);
  }
  return out;
}

TEST(ForeignTables, HeadersFieldsAndDeletedRecords) {
  JTEST_REQUIRE_FOREIGN(dir);
  for (const ForeignTable& t : kForeign) {
    SCOPED_TRACE(t.file);
    const std::string path = dir + "/" + t.file;
    // Taken before opening, so the comparison at the end proves that a read-only open and close
    // write nothing.
    const std::string before = jtest::ReadAll(path);
    std::unique_ptr<DbfTable> table;
    Status s = DbfTable::Open(path, OpenMode::kShared, /*read_only=*/true, &table);
    ASSERT_TRUE(s.ok()) << s.ToString();
    const DbfHeaderInfo& h = table->header();
    EXPECT_EQ(h.version, t.version);
    EXPECT_EQ(h.year, t.year);
    EXPECT_EQ(h.month, t.month);
    EXPECT_EQ(h.day, t.day);
    EXPECT_EQ(h.record_count, t.records);
    EXPECT_EQ(table->record_count(), t.records);
    EXPECT_EQ(h.header_length, t.header_length);
    EXPECT_EQ(h.record_length, t.record_length);
    EXPECT_EQ(table->record_length(), t.record_length);
    EXPECT_EQ(h.flags, t.flags);
    EXPECT_EQ(h.codepage, t.codepage);
    EXPECT_EQ(DescribeFields(table->fields()), t.fields);

    std::vector<uint32_t> deleted;
    std::string rec;
    // Record numbers are 1-based and run up to the header's count.
    for (uint32_t r = 1; r <= t.records; ++r) {
      ASSERT_TRUE(table->ReadRecord(r, &rec).ok()) << r;
      ASSERT_EQ(rec.size(), t.record_length);
      // Any flag byte other than ' ' or '*' means the reader has lost record alignment.
      ASSERT_TRUE(rec[0] == ' ' || rec[0] == '*') << "record " << r << " flag " << int(rec[0]);
      if (rec[0] == '*') deleted.push_back(r);
    }
    EXPECT_EQ(deleted, t.deleted);
    // One past the count must be NotFound, even when the file has no 0x1A after the records.
    EXPECT_TRUE(table->ReadRecord(t.records + 1, &rec).IsNotFound());
    // Closed before the comparison, so anything written on close also shows up.
    table.reset();
    EXPECT_EQ(jtest::ReadAll(path), before);
  }
}

TEST(ForeignTables, FieldValues) {
  JTEST_REQUIRE_FOREIGN(dir);
  std::unique_ptr<DbfTable> t;
  std::string rec;
  // Each open replaces t, so only the last-opened table is live.
  const auto open = [&](const std::string& file) {
    return DbfTable::Open(dir + "/" + file, OpenMode::kShared, true, &t);
  };

  ASSERT_TRUE(open("foxpro2dos-vetgh/TIPOVACU.DBF").ok());
  ASSERT_TRUE(t->ReadRecord(1, &rec).ok());
  // The lowercase name still finds CODIVACU.
  EXPECT_EQ(jtest::FieldValue(*t, rec, "codivacu"), Value::Num(10));
  // A C value keeps its trailing spaces up to the full width of 20.
  EXPECT_EQ(jtest::FieldValue(*t, rec, "DESCVACU"), Value::Char("BP" + std::string(18, ' ')));

  ASSERT_TRUE(open("foxpro2dos-vetgh/RESULTAD.DBF").ok());
  // Record 1999 is the one kForeign lists as deleted: it is still readable, and its flag byte is
  // '*'.
  ASSERT_TRUE(t->ReadRecord(1999, &rec).ok());
  EXPECT_EQ(rec[0], '*');
  EXPECT_EQ(jtest::FieldValue(*t, rec, "CODIMASC"), Value::Num(3845));
  EXPECT_EQ(jtest::FieldValue(*t, rec, "FECHRESU"), Value::Date(JdnFromYmd(2002, 2, 2)));
  EXPECT_EQ(jtest::FieldValue(*t, rec, "CODIDIAG"), Value::Num(510));
  EXPECT_EQ(jtest::FieldValue(*t, rec, "CODITRAT"), Value::Num(1003));
  EXPECT_EQ(jtest::FieldValue(*t, rec, "TIPODIAG"), Value::Char("P"));

  // The 300-wide field: read as 44 wide, the record would fall apart.
  ASSERT_TRUE(open("fox2x-format-phpxbase/pr90.dbf").ok());
  ASSERT_TRUE(t->ReadRecord(2, &rec).ok());
  const FieldDef& note = t->fields()[t->FieldIndex("NOTE")];
  // The offset counts the flag byte: 1 + 8 + 36 + 8 = 53, and PRI follows at 53 + 300 = 353.
  EXPECT_EQ(note.offset, 53u);
  EXPECT_EQ(t->fields()[t->FieldIndex("PRI")].offset, 353u);
  const std::string text = jtest::FieldValue(*t, rec, "NOTE").str;
  EXPECT_EQ(text.size(), 300u);
  EXPECT_EQ(text.substr(0, 13), "0000000000111");
  EXPECT_EQ(text.find(' '), std::string::npos);
  EXPECT_EQ(jtest::FieldValue(*t, rec, "AUTOLD"), Value::Logical(false));
  EXPECT_EQ(jtest::FieldValue(*t, rec, "N1"), Value::Num(0));

  // Visual FoxPro: dates after the 263-byte backlink, no 0x1A at the end.
  ASSERT_TRUE(open("vfp-northwind/orders.dbf").ok());
  ASSERT_TRUE(t->ReadRecord(1, &rec).ok());
  // The date is given directly as a Julian day number.
  EXPECT_EQ(jtest::FieldValue(*t, rec, "ORDERDATE"), Value::Date(2450269));
  ASSERT_TRUE(t->ReadRecord(830, &rec).ok());
  EXPECT_EQ(jtest::FieldValue(*t, rec, "ORDERDATE"), Value::Date(JdnFromYmd(1998, 5, 6)));
}

// Appending to a FoxPro-written table keeps it as FoxPro writes it.
TEST(ForeignTables, AppendToACopy) {
  JTEST_REQUIRE_FOREIGN(dir);
  jtest::TempDir tmp;
  const std::string path = tmp.File("TIPOVACU.DBF");
  ASSERT_TRUE(jtest::CopyFile(dir + "/foxpro2dos-vetgh/TIPOVACU.DBF", path));
  const std::string before = jtest::ReadAll(path);
  std::unique_ptr<DbfTable> t;
  ASSERT_TRUE(DbfTable::Open(path, OpenMode::kShared, false, &t).ok());
  uint32_t recno = 0;
  ASSERT_TRUE(t->Append(jtest::MakeRecord(*t, {{"CODIVACU", Value::Num(107)},
                                               {"DESCVACU", Value::Char("NUEVA")}}),
                        &recno).ok());
  // The copy holds 32 records, so the appended record is number 33.
  EXPECT_EQ(recno, 33u);
  t.reset();
  const std::string after = jtest::ReadAll(path);
  // 97 header bytes + 33 * 24 record bytes + 1 byte for 0x1A = 890.
  ASSERT_EQ(after.size(), 97u + 33u * 24u + 1u);
  EXPECT_EQ(after.substr(97, 32 * 24), before.substr(97, 32 * 24));  // old records untouched
  // The new record is a ' ' flag, CODIVACU right-aligned in 3 characters, and DESCVACU padded to
  // 20 characters, followed by the end-of-file byte.
  EXPECT_EQ(after.substr(97 + 32 * 24), " 107NUEVA               \x1A");
  // Only the low byte of the count is compared; 33 fits in it.
  EXPECT_EQ(after[4], 33);
  // Bytes 8 to 31 (header length, record length, flags, codepage) must stay as written; the date
  // at bytes 1 to 3 is left out of the comparison.
  EXPECT_EQ(after.substr(8, 24), before.substr(8, 24));
  // Both 32-byte descriptors and the 0x0D terminator stay unchanged.
  EXPECT_EQ(after.substr(32, 65), before.substr(32, 65));
}

}  // namespace
}  // namespace xb
