// Damaged tables: opening one must say Corruption and name the file, and must never
// crash or write.
#include <gtest/gtest.h>

#include <fstream>

#include <functional>

#include "dbf_test_util.h"
#include "engine/dbf_table.h"
#include "temp_dir.h"

namespace xb {
namespace {

using jtest::Field;

// Header 32 + 3*32 + 1 = 129 bytes, records of 1 + 8 + 10 + 5 = 24, three records.
class DbfDamage : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("Ganaderi.dat");
    ASSERT_TRUE(DbfTable::Create(path_, {Field("ALTA", 'D', 8), Field("NOMBRE", 'C', 10),
                                         Field("OVEJAS", 'N', 5)})
                    .ok());
    std::unique_ptr<DbfTable> t;
    ASSERT_TRUE(DbfTable::Open(path_, OpenMode::kShared, false, &t).ok());
    for (int i = 1; i <= 3; ++i) {
      uint32_t recno;
      ASSERT_TRUE(t->Append(jtest::MakeRecord(*t, {{"OVEJAS", Value::Num(i * 100)}}), &recno).ok());
    }
    t.reset();
    good_ = jtest::ReadAll(path_);
    ASSERT_EQ(good_.size(), 129u + 3u * 24u + 1u);
  }

  // Opens the damaged bytes in both modes; each must fail with Corruption naming the
  // file, and leave the bytes as they were.
  void ExpectCorruption(const std::string& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    jtest::WriteAll(path_, bytes);
    for (OpenMode mode : {OpenMode::kShared, OpenMode::kExclusive}) {
      for (bool read_only : {false, true}) {
        std::unique_ptr<DbfTable> t;
        Status s = DbfTable::Open(path_, mode, read_only, &t);
        EXPECT_TRUE(s.IsCorruption()) << s.ToString();
        EXPECT_NE(s.message().find(path_), std::string::npos) << s.message();
        EXPECT_FALSE(t);
      }
    }
    EXPECT_EQ(jtest::ReadAll(path_), bytes);
  }

  static std::string Patched(std::string bytes, size_t at, std::initializer_list<uint8_t> b) {
    for (uint8_t v : b) bytes[at++] = static_cast<char>(v);
    return bytes;
  }

  jtest::TempDir dir_;
  std::string path_;
  std::string good_;
};

TEST_F(DbfDamage, EveryTruncationShortOfTheRecords) {
  // Only the final 0x1A may go missing.
  for (size_t len = 0; len + 1 < good_.size(); ++len) {
    ExpectCorruption(good_.substr(0, len), "cut to " + std::to_string(len) + " bytes");
  }
}

TEST_F(DbfDamage, BrokenHeaders) {
  struct Case {
    const char* what;
    std::string bytes;
  } const kCases[] = {
      {"count one too many", Patched(good_, 4, {4, 0, 0, 0})},
      {"count 2^32-1", Patched(good_, 4, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"record length one more", Patched(good_, 10, {25, 0})},
      {"record length one less", Patched(good_, 10, {23, 0})},
      {"record length 0", Patched(good_, 10, {0, 0})},
      {"0x0D terminator gone", Patched(good_, 128, {' '})},
      {"header length smaller than the descriptors", Patched(good_, 8, {97, 0})},
      {"header length 32", Patched(good_, 8, {32, 0})},
      {"header length 0", Patched(good_, 8, {0, 0})},
      {"header length past the file", Patched(good_, 8, {0xFF, 0xFF})},
      {"a field width changed", Patched(good_, 64 + 16, {11})},
      {"a field width 0", Patched(good_, 64 + 16, {0})},
      {"wide C high byte set", Patched(good_, 64 + 17, {1})},
      {"Visual FoxPro version without a backlink", Patched(good_, 0, {0x30})},
  };
  for (const Case& c : kCases) ExpectCorruption(c.bytes, c.what);
}

// Things other writers do that are not damage.
TEST_F(DbfDamage, ToleratedDifferences) {
  struct Case {
    const char* what;
    std::string bytes;
  } const kCases[] = {
      {"no 0x1A", good_.substr(0, good_.size() - 1)},
      {"junk after 0x1A", good_ + "junk"},
      {"two junk regions", good_ + "\x1A\x1A" + std::string(600, '\0') + "\x1A" + "xyz"},
      {"displacements not filled in", Patched(good_, 32 + 12, {0, 0, 0, 0})},
      {"unknown version byte", Patched(good_, 0, {0x83})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    jtest::WriteAll(path_, c.bytes);
    std::unique_ptr<DbfTable> t;
    Status s = DbfTable::Open(path_, OpenMode::kShared, true, &t);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(t->record_count(), 3u);
    std::string rec;
    ASSERT_TRUE(t->ReadRecord(3, &rec).ok());
    EXPECT_EQ(jtest::FieldValue(*t, rec, "OVEJAS"), Value::Num(300));
    EXPECT_TRUE(t->ReadRecord(4, &rec).IsNotFound());
  }
}

// A count that grows past the file after opening (a seat that crashed half-way) is
// reported, not read as garbage.
TEST_F(DbfDamage, CountPastTheEndAfterOpening) {
  std::unique_ptr<DbfTable> t;
  ASSERT_TRUE(DbfTable::Open(path_, OpenMode::kShared, true, &t).ok());
  // Written in place: Windows cuts no file that is mapped, and the table may be.
  std::fstream(path_, std::ios::in | std::ios::out | std::ios::binary).seekp(4).write("\5\0\0\0", 4);
  std::string rec;
  Status s = t->ReadRecord(5, &rec);
  EXPECT_TRUE(s.IsCorruption()) << s.ToString();
}

}  // namespace
}  // namespace xb
