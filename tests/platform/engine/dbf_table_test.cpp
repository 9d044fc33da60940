// Records in and out of a table, across opens.
#include <gtest/gtest.h>

#include "dbf_test_util.h"
#include "engine/dbf_header.h"
#include "engine/dbf_table.h"
#include "temp_dir.h"

namespace xb {
namespace {

using jtest::Field;
using jtest::FieldValue;
using jtest::MakeRecord;

// Each test starts from a fresh empty table in its own temporary directory. Tests reach the fields
// by index, so the order matters: 0 FECHA, 1 NOMBRE, 2 CANTIDAD, 3 HECHO.
class DbfTableTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("Jornel.dat");
    ASSERT_TRUE(DbfTable::Create(path_, {Field("FECHA", 'D', 8), Field("NOMBRE", 'C', 20),
                                         Field("CANTIDAD", 'N', 9, 2), Field("HECHO", 'L', 1)})
                    .ok());
  }

  // A failed open is reported as a non-fatal failure and returns null, so a caller that goes on to
  // use the table should check it with ASSERT_TRUE first.
  std::unique_ptr<DbfTable> OpenTable(OpenMode mode = OpenMode::kShared, bool read_only = false) {
    std::unique_ptr<DbfTable> t;
    Status s = DbfTable::Open(path_, mode, read_only, &t);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return t;
  }

  // Every field is filled: a fixed date and HECHO true, so a reread can tell appended rows from
  // blank ones. A failed append returns 0, because recno starts at 0.
  uint32_t AppendRow(DbfTable* t, const std::string& name, double qty) {
    uint32_t recno = 0;
    Status s = t->Append(MakeRecord(*t, {{"NOMBRE", Value::Char(name)},
                                         {"CANTIDAD", Value::Num(qty)},
                                         {"FECHA", Value::Date(JdnFromYmd(2024, 1, 31))},
                                         {"HECHO", Value::Logical(true)}}),
                         &recno);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return recno;
  }

  jtest::TempDir dir_;
  std::string path_;
};

// Three appends are numbered 1 to 3. Record 2's name is rewritten through WriteField, and record 3
// is deleted and then undeleted. Record 1 is deleted, and record 3 is then overwritten whole. Only
// the reopen below shows what reached the file.
TEST_F(DbfTableTest, AppendWriteDeleteAndReopen) {
  {
    auto t = OpenTable();
    EXPECT_EQ(AppendRow(t.get(), "Casa Ruiz", 12.5), 1u);
    EXPECT_EQ(AppendRow(t.get(), "Pardina", -3), 2u);
    EXPECT_EQ(AppendRow(t.get(), "El Soto", 0.25), 3u);
    std::string bytes;
    ASSERT_TRUE(EncodeField(t->fields()[1], Value::Char("Pardina Alta"), &bytes).ok());
    ASSERT_TRUE(t->WriteField(2, 1, bytes).ok());
    ASSERT_TRUE(t->SetDeleted(3, true).ok());
    ASSERT_TRUE(t->SetDeleted(3, false).ok());
    ASSERT_TRUE(t->SetDeleted(1, true).ok());
    std::string rec = MakeRecord(*t, {{"NOMBRE", Value::Char("Nuevo")}});
    ASSERT_TRUE(t->WriteRecord(3, rec).ok());
  }
  auto t = OpenTable();
  ASSERT_EQ(t->record_count(), 3u);
  std::string rec;
  ASSERT_TRUE(t->ReadRecord(1, &rec).ok());
  EXPECT_EQ(rec[0], '*');
  // Character fields come back padded with spaces to their width of 20: "Casa Ruiz" is 9
  // characters plus 11 spaces.
  EXPECT_EQ(FieldValue(*t, rec, "NOMBRE").str, "Casa Ruiz" + std::string(11, ' '));
  EXPECT_EQ(FieldValue(*t, rec, "CANTIDAD"), Value::Num(12.5));
  EXPECT_EQ(FieldValue(*t, rec, "FECHA"), Value::Date(JdnFromYmd(2024, 1, 31)));
  EXPECT_EQ(FieldValue(*t, rec, "HECHO"), Value::Logical(true));
  ASSERT_TRUE(t->ReadRecord(2, &rec).ok());
  EXPECT_EQ(rec[0], ' ');
  // The 12-character name is padded with 8 spaces to fill the 20.
  EXPECT_EQ(FieldValue(*t, rec, "NOMBRE").str, "Pardina Alta" + std::string(8, ' '));
  EXPECT_EQ(FieldValue(*t, rec, "CANTIDAD"), Value::Num(-3));
  ASSERT_TRUE(t->ReadRecord(3, &rec).ok());
  // WriteRecord replaced the whole record, so record 3 is a blank record with "Nuevo" over the
  // first five bytes of NOMBRE. Its blank date reads back as day 0 and its blank logical as false.
  EXPECT_EQ(rec, t->BlankRecord().replace(t->fields()[1].offset, 5, "Nuevo"));
  EXPECT_EQ(FieldValue(*t, rec, "FECHA"), Value::Date(0));
  EXPECT_EQ(FieldValue(*t, rec, "HECHO"), Value::Logical(false));

  const std::string bytes = jtest::ReadAll(path_);
  // The file must hold exactly the header, three records and one 0x1A end mark, with nothing after
  // it.
  const size_t expected = t->header().header_length + 3u * t->record_length() + 1u;
  ASSERT_EQ(bytes.size(), expected);
  EXPECT_EQ(bytes.back(), '\x1A');
  // Byte 4 starts the record count, so 3 here.
  EXPECT_EQ(bytes[4], 3);
}

TEST_F(DbfTableTest, AppendWritesTodayIntoTheHeader) {
  // The header is written during the append, so the pinned date must be in force for AppendRow. It
  // is unpinned before any assertion can stop the test, so later tests see the real day.
  PinDbfTodayForTesting(2031, 12, 24);
  auto t = OpenTable();
  AppendRow(t.get(), "x", 1);
  PinDbfTodayForTesting(0, 0, 0);
  const std::string bytes = jtest::ReadAll(path_);
  // Bytes 1 to 3 hold year, month and day. The year byte holds 31 for 2031, while header() below
  // reports the full year.
  EXPECT_EQ(bytes[1], 31);
  EXPECT_EQ(bytes[2], 12);
  EXPECT_EQ(bytes[3], 24);
  EXPECT_EQ(t->header().year, 2031);
}

// Names match regardless of case but must match in full: the prefix "NOMBR" gives -1. fields()
// keeps the names as they were created.
TEST_F(DbfTableTest, FieldIndexIgnoresCase) {
  auto t = OpenTable();
  EXPECT_EQ(t->FieldIndex("nombre"), 1);
  EXPECT_EQ(t->FieldIndex("Hecho"), 3);
  EXPECT_EQ(t->FieldIndex("NOMBR"), -1);
  EXPECT_EQ(t->fields()[0].name, "FECHA");
}

// Opening by a name in other letter case still reaches the file, and path() gives the name as it
// is on disk rather than as asked.
TEST_F(DbfTableTest, OpensWhateverTheCaseOfTheName) {
  std::unique_ptr<DbfTable> t;
  ASSERT_TRUE(DbfTable::Open(dir_.File("JORNEL.DAT"), OpenMode::kShared, false, &t).ok());
  EXPECT_EQ(t->path(), path_);
}

// Another open (another seat) writes and appends: this open must see it at once.
TEST_F(DbfTableTest, ReadsNeverComeFromACache) {
  // These are two opens of the same file in one process, each with its own state.
  auto reader = OpenTable();
  auto writer = OpenTable();
  AppendRow(writer.get(), "uno", 1);
  std::string rec;
  // The reader's count was 0 when it opened, yet record 1 reads back: reads go to the file, not to
  // the count it holds.
  ASSERT_TRUE(reader->ReadRecord(1, &rec).ok());  // past the count read at open
  EXPECT_EQ(FieldValue(*reader, rec, "CANTIDAD"), Value::Num(1));

  std::string bytes;
  ASSERT_TRUE(EncodeField(writer->fields()[2], Value::Num(7.75), &bytes).ok());
  ASSERT_TRUE(writer->WriteField(1, 2, bytes).ok());
  ASSERT_TRUE(writer->SetDeleted(1, true).ok());
  ASSERT_TRUE(reader->ReadRecord(1, &rec).ok());
  EXPECT_EQ(FieldValue(*reader, rec, "CANTIDAD"), Value::Num(7.75));
  EXPECT_EQ(rec[0], '*');

  AppendRow(writer.get(), "dos", 2);
  // record_count stays as it was read at open until RefreshCount rereads it from the header.
  EXPECT_EQ(reader->record_count(), 1u);
  ASSERT_TRUE(reader->RefreshCount().ok());
  EXPECT_EQ(reader->record_count(), 2u);
}

// Record numbers run from 1 to the count. Here both 0 and count+1 give NotFound for the read and
// for each kind of write.
TEST_F(DbfTableTest, RecordNumbersOutsideTheTable) {
  auto t = OpenTable();
  AppendRow(t.get(), "uno", 1);
  std::string rec;
  EXPECT_TRUE(t->ReadRecord(0, &rec).IsNotFound());
  EXPECT_TRUE(t->ReadRecord(2, &rec).IsNotFound());
  EXPECT_TRUE(t->WriteRecord(2, t->BlankRecord()).IsNotFound());
  EXPECT_TRUE(t->SetDeleted(2, true).IsNotFound());
  // Field 0 is 8 wide, so the eight spaces are the right size and only the record number is at
  // fault.
  EXPECT_TRUE(t->WriteField(2, 0, "        ").IsNotFound());
}

// Each wrong size is refused with kInvalidArgument before anything is written, and the file stays
// the same byte for byte.
TEST_F(DbfTableTest, RefusesRecordsAndFieldsOfTheWrongSize) {
  auto t = OpenTable();
  AppendRow(t.get(), "uno", 1);
  const std::string before = jtest::ReadAll(path_);
  uint32_t recno;
  const auto invalid = Status::Code::kInvalidArgument;
  EXPECT_EQ(t->Append(t->BlankRecord() + " ", &recno).code(), invalid);
  // AppendRecords takes only whole records: two records less one byte are refused, and so is an
  // empty string.
  EXPECT_EQ(t->AppendRecords(t->BlankRecord() + t->BlankRecord().substr(1), &recno).code(),
            invalid);
  EXPECT_EQ(t->AppendRecords("", &recno).code(), invalid);
  EXPECT_EQ(t->WriteRecord(1, t->BlankRecord().substr(1)).code(), invalid);
  // A field write must match the field's width exactly: "short" is 5 bytes against 20. Indexes 4
  // and -1 fall outside the four fields.
  EXPECT_EQ(t->WriteField(1, 1, "short").code(), invalid);
  EXPECT_EQ(t->WriteField(1, 4, " ").code(), invalid);
  EXPECT_EQ(t->WriteField(1, -1, " ").code(), invalid);
  EXPECT_EQ(jtest::ReadAll(path_), before);
}

// Read-only is checked for both open modes. Every write, the index flag included, gives kReadOnly
// while reads still work. LockRecord is tried only on the shared open.
TEST_F(DbfTableTest, ReadOnlyOpenRefusesEveryWrite) {
  {
    auto t = OpenTable();
    AppendRow(t.get(), "uno", 1);
  }
  const std::string before = jtest::ReadAll(path_);
  for (OpenMode mode : {OpenMode::kShared, OpenMode::kExclusive}) {
    auto t = OpenTable(mode, /*read_only=*/true);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->read_only());
    uint32_t recno;
    const auto read_only = Status::Code::kReadOnly;
    EXPECT_EQ(t->Append(t->BlankRecord(), &recno).code(), read_only);
    EXPECT_EQ(t->WriteRecord(1, t->BlankRecord()).code(), read_only);
    EXPECT_EQ(t->WriteField(1, 3, "F").code(), read_only);
    EXPECT_EQ(t->SetDeleted(1, true).code(), read_only);
    EXPECT_EQ(t->SetIndexFlag(true).code(), read_only);
    if (mode == OpenMode::kShared) {
      EXPECT_EQ(t->LockRecord(1).code(), read_only);
    }
    std::string rec;
    EXPECT_TRUE(t->ReadRecord(1, &rec).ok());
  }
  EXPECT_EQ(jtest::ReadAll(path_), before);
}

// The index flag lives in header byte 28, as 1 when set and 0 when cleared. header().flags follows
// it.
TEST_F(DbfTableTest, IndexFlagSetAndCleared) {
  auto t = OpenTable();
  ASSERT_TRUE(t->SetIndexFlag(true).ok());
  EXPECT_EQ(jtest::ReadAll(path_)[28], 1);
  EXPECT_EQ(t->header().flags, 1);
  ASSERT_TRUE(t->SetIndexFlag(false).ok());
  EXPECT_EQ(jtest::ReadAll(path_)[28], 0);
}

// Other writers leave the end mark out or put junk after it; the next append must
// leave a file that ends right after its 0x1A.
// Several records in one write: numbered on from the count, read back one by one.
TEST_F(DbfTableTest, AppendRecordsWritesThemAllAtOnce) {
  auto t = OpenTable();
  AppendRow(t.get(), "uno", 1);
  std::string recs;
  for (const char* name : {"dos", "tres", "cuatro"}) {
    recs += MakeRecord(*t, {{"NOMBRE", Value::Char(name)}});
  }
  uint32_t first = 0;
  // first gets the number of the first new record: the count was 1, so 2, and the other two become
  // 3 and 4.
  ASSERT_TRUE(t->AppendRecords(recs, &first).ok());
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(t->record_count(), 4u);
  auto again = OpenTable();
  EXPECT_EQ(again->record_count(), 4u);
  for (uint32_t r = 2; r <= 4; ++r) {
    std::string rec;
    ASSERT_TRUE(again->ReadRecord(r, &rec).ok());
    // The records sit side by side in recs, so record r starts at (r-2) record lengths.
    EXPECT_EQ(rec, recs.substr((r - 2) * t->record_length(), t->record_length()));
  }
  const std::string bytes = jtest::ReadAll(path_);
  EXPECT_EQ(bytes.size(), t->header().header_length + 4u * t->record_length() + 1u);
  EXPECT_EQ(bytes.back(), '\x1A');
}

// Each case drops the clean file's final 0x1A and puts a tail in its place: no end mark, junk
// between marks, or repeated marks. The header still counts 0 records, and after one append the
// file must end right after one 0x1A, so the tail is cut.
TEST_F(DbfTableTest, AppendAfterMissingEndMarkOrJunk) {
  const std::string clean = jtest::ReadAll(path_);
  const std::string tails[] = {"", "\x1A" "junk\x1A" "more junk", "\x1A\x1A\x1A"};
  for (const std::string& tail : tails) {
    jtest::WriteAll(path_, clean.substr(0, clean.size() - 1) + tail);
    auto t = OpenTable();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->record_count(), 0u);
    EXPECT_EQ(AppendRow(t.get(), "uno", 1), 1u);
    const std::string bytes = jtest::ReadAll(path_);
    EXPECT_EQ(bytes.size(), t->header().header_length + t->record_length() + 1u);
    EXPECT_EQ(bytes.back(), '\x1A');
  }
}

}  // namespace
}  // namespace xb
