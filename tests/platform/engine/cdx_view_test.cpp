// Index files are read through a shared view where the system offers one, the change
// counter included: another seat's committed update must be seen at the next
// operation, with views and without; and a file rebuilt in place must never get
// shorter under the seats that have it open.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "cdx_test_util.h"
#include "engine/cdx_file.h"
#include "engine/tools.h"
#include "port/file.h"
#include "seat.h"
#include "temp_dir.h"

namespace xb {
namespace {

std::string Name(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "N%05d", i);
  std::string s = buf;
  s.resize(20, ' ');
  return s;
}

uint64_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

std::unique_ptr<DbfTable> MakeNames(const std::string& path, int rows) {
  std::vector<std::vector<Value>> values;
  for (int i = 0; i < rows; ++i) values.push_back({Value::Char(Name(2 * i))});
  return cdxtest::MakeTable(path, {cdxtest::Field("NAME", 'C', 20)}, values, OpenMode::kShared);
}

class CdxViewTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    table_ = MakeNames(dir_.File("v.dbf"), 3000);
    ASSERT_TRUE(table_);
    ASSERT_TRUE(CdxFile::Create(path(), table_.get(), {{"NAME", "NAME"}}).ok());
  }
  void TearDown() override { port::File::DisableMappingForTesting(false); }
  std::string path() const { return dir_.File("v.ind"); }
  std::unique_ptr<CdxFile> OpenShared() {
    std::unique_ptr<CdxFile> f;
    Status s = CdxFile::Open(path(), OpenMode::kShared, false, &table_->fields(), &f);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return f;
  }

  jtest::TempDir dir_;
  std::unique_ptr<DbfTable> table_;
};

// The seat is cdx_appender (cdx_shared_test.cpp): one update per entry.
TEST_P(CdxViewTest, AnotherSeatsUpdatesAreSeenAtTheNextOperation) {
  port::File::DisableMappingForTesting(!GetParam());
  auto reader = OpenShared();
  TagCursor c(reader->tag(0));
  bool found = false;
  for (int i = 0; i < 6000; i += 7) ASSERT_TRUE(c.Seek(Name(i), &found).ok());  // cached
  ASSERT_TRUE(c.Seek("V", &found).ok());
  EXPECT_FALSE(found);
  const uint32_t before = reader->change_counter();

  const std::string letters[] = {"V", "U"};
  for (int round = 1; round <= 2; ++round) {
    const std::string& letter = letters[round - 1];
    SCOPED_TRACE(letter);
    ASSERT_EQ(jtest::WaitSeat(jtest::StartSeat("cdx_appender", {path(), "40", letter})), 0);
    ASSERT_TRUE(c.Seek(letter, &found).ok());
    EXPECT_TRUE(found);
    EXPECT_EQ(reader->change_counter(), before + 2 * 40 * round);
    const auto entries = cdxtest::WalkForward(reader->tag(0));
    EXPECT_EQ(entries.size(), 3000u + 40 * round);
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const cdxtest::Entry& e) { return e.first[0] >= 'U'; }),
              40 * round);
  }
  std::vector<std::string> problems;
  ASSERT_TRUE(CheckIndex(nullptr, reader.get(), &problems).ok());
  EXPECT_TRUE(problems.empty()) << problems.front();
}

INSTANTIATE_TEST_SUITE_P(Reads, CdxViewTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& p) {
                           return p.param ? "ThroughTheView" : "WithoutViews";
                         });

// Rebuilt over itself with fewer entries, a file keeps its length (a seat may be
// reading it through a view) and lists the pages it no longer needs as free, where
// later changes take them from.
TEST(CdxRebuildInPlace, KeepsTheLengthAndFreesThePagesLeftOver) {
  jtest::TempDir dir;
  const std::string index = dir.File("r.ind");
  auto big = MakeNames(dir.File("big.dbf"), 3000);
  auto small = MakeNames(dir.File("small.dbf"), 100);
  ASSERT_TRUE(big && small);
  ASSERT_TRUE(CdxFile::Create(index, big.get(), {{"NAME", "NAME"}}).ok());
  const uint64_t size = FileSize(index);
  std::unique_ptr<CdxFile> reader;
  ASSERT_TRUE(CdxFile::Open(index, OpenMode::kShared, false, &big->fields(), &reader).ok());
  const uint32_t before = reader->change_counter();
  EXPECT_EQ(cdxtest::WalkForward(reader->tag(0)).size(), 3000u);

  ASSERT_TRUE(CdxFile::Create(index, small.get(), {{"NAME", "NAME"}}).ok());
  EXPECT_EQ(FileSize(index), size);
  EXPECT_EQ(cdxtest::LostPages(index), 0);
  EXPECT_GT(reader->change_counter(), before);
  EXPECT_EQ(cdxtest::WalkForward(reader->tag(0)), cdxtest::ExpectedEntries(small.get(), reader->tag(0)));

  std::unique_ptr<CdxFile> writer;
  ASSERT_TRUE(CdxFile::Open(index, OpenMode::kShared, false, &small->fields(), &writer).ok());
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(writer->BeginUpdate().ok());
    ASSERT_TRUE(writer->tag(0)->Insert(Name(2 * i + 1), 5000 + i).ok());
    ASSERT_TRUE(writer->EndUpdate().ok());
  }
  // Beside the journal's place (made by the first update of several pages).
  EXPECT_EQ(FileSize(index), size + cdxtest::JournalBytes(index))
      << "new pages came from the free list";
  EXPECT_EQ(cdxtest::LostPages(index), 0);
  EXPECT_EQ(cdxtest::WalkForward(reader->tag(0)).size(), 600u);
  std::vector<std::string> problems;
  ASSERT_TRUE(CheckIndex(nullptr, reader.get(), &problems).ok());
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
}  // namespace xb
