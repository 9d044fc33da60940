// An index shared with programs that change it the classic way: they lock byte
// 0x7FFFFFFE, write their pages, then move the counter on by one; they know nothing
// of our record mark or journal. A reader must not read their pages half written, and
// an odd counter or a mark they outlived must not send anyone to mend a record.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cdx_test_util.h"
#include "dbf_test_util.h"
#include "engine/cdx_file.h"
#include "engine/cdx_page.h"
#include "engine/lock_offsets.h"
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

// The root page of the first tag, found in the file's bytes.
uint32_t FirstTagRoot(const std::string& d) {
  auto u8 = [&](uint32_t at) { return reinterpret_cast<const uint8_t*>(d.data() + at); };
  cdx::Node dir;
  std::string why;
  const uint32_t dir_root = cdx::GetU32(u8(0));
  if (!cdx::DecodeNode(u8(dir_root), dir_root, 10, ' ', &dir, &why)) return 0;
  return cdx::GetU32(u8(dir.recnos[0]));
}

// A classic writer in the middle of a change: it holds the index lock and has written
// one page (here: the first tag's root, zeroed) but not yet the others nor the counter;
// then it puts the page back and lets go.
// args: index ready
JTEST_SEAT(cdx_classic_midwrite) {
  std::unique_ptr<port::File> f;
  if (!port::File::Open(args[0], port::Access::kReadWrite, &f).ok()) return 2;
  if (!f->TryLock(locks::kIndexUpdateLock, 1, port::LockKind::kExclusive).ok()) return 3;
  const uint32_t root = FirstTagRoot(cdxtest::ReadAll(args[0]));
  if (root == 0) return 5;
  std::string page(cdx::kPageSize, '\0');
  if (!f->Read(root, page.size(), page.data()).ok()) return 6;
  const std::string zeros(cdx::kPageSize, '\0');
  if (!f->Write(root, zeros.data(), zeros.size()).ok()) return 6;
  jtest::Touch(args[1]);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  if (!f->Write(root, page.data(), page.size()).ok()) return 7;
  return 0;  // the lock goes with the process
}

class CdxOtherPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < 3000; ++i) rows.push_back({Value::Char(Name(2 * i))});
    table_ = cdxtest::MakeTable(dir_.File("s.dbf"), {cdxtest::Field("NAME", 'C', 20)}, rows,
                                OpenMode::kShared);
    ASSERT_TRUE(table_);
    ASSERT_TRUE(CdxFile::Create(path(), table_.get(), {{"NAME", "NAME"}}).ok());
  }
  std::string path() const { return dir_.File("s.ind"); }
  std::unique_ptr<CdxFile> OpenShared() {
    std::unique_ptr<CdxFile> f;
    Status s = CdxFile::Open(path(), OpenMode::kShared, false, &table_->fields(), &f);
    EXPECT_TRUE(s.ok()) << s.ToString();
    if (f) f->AttachTable(table_.get());
    return f;
  }
  // Puts header bytes as another writer left them: the counter (big-endian), the
  // record mark and the counter it was written with.
  void LeaveHeader(uint32_t counter, uint32_t mark, uint32_t stamp) {
    std::string bytes = cdxtest::ReadAll(path());
    auto* p = reinterpret_cast<uint8_t*>(bytes.data());
    cdx::PutU32BE(p + cdx::kHeaderCounterOffset, counter);
    cdx::PutU32(p + cdx::kHeaderMarkOffset, mark);
    cdx::PutU32(p + cdx::kHeaderMarkStampOffset, stamp);
    cdxtest::WriteAll(path(), bytes);
  }
  std::vector<uint32_t> RecordsUnder(CdxFile* f, const std::string& key) {
    std::vector<uint32_t> out;
    TagCursor c(f->tag(0));
    bool found = false;
    EXPECT_TRUE(c.Seek(key, &found).ok());
    while (found && c.valid() && c.key() == key) {
      out.push_back(c.recno());
      EXPECT_TRUE(c.Next().ok());
    }
    return out;
  }

  jtest::TempDir dir_;
  std::unique_ptr<DbfTable> table_;
};

// Pages a writer is changing are not read until it lets go of the lock, even though the
// counter has not moved: the reader takes the shared lock for what it must read.
TEST_F(CdxOtherPrograms, AReaderWaitsForAWriterThatLeavesTheCounterAlone) {
  auto reader = OpenShared();
  const std::string ready = dir_.File("ready");
  const pid_t seat = jtest::StartSeat("cdx_classic_midwrite", {path(), ready});
  ASSERT_TRUE(jtest::WaitForFile(ready));
  TagCursor c(reader->tag(0));
  Status s = c.First();
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_EQ(c.key(), Name(0));
  EXPECT_EQ(jtest::WaitSeat(seat), 0);
  EXPECT_EQ(cdxtest::WalkForward(reader->tag(0)).size(), 3000u);
}

// Record 5 was written, its entry not yet moved (a writer between the two), and the
// counter is odd. Only a mark written for this very counter is a writer of ours that
// died there; a mark another program outlived (its stamp older), or no mark, is left
// alone: mending record 5 under that writer would file it twice.
TEST_F(CdxOtherPrograms, OnlyOurOwnMarkForThisCounterSendsAnyoneToMend) {
  struct Case {
    const char* what;
    uint32_t mark, stamp;
    bool mended;
  };
  const Case cases[] = {
      {"no mark", 0, 0x21, false},
      {"a mark another writer outlived", 5, 0x1F, false},
      {"a mark for this counter", 5, 0x21, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table_.reset();
    SetUp();
    std::string rec = cdxtest::MakeRecord(*table_, {Value::Char(Name(99999))});
    ASSERT_TRUE(table_->WriteRecord(5, rec).ok());
    LeaveHeader(0x21, c.mark, c.stamp);
    auto f = OpenShared();
    // Reads, then a write of another record, as a seat would do.
    EXPECT_EQ(cdxtest::WalkForward(f->tag(0)).size(), 3000u);
    ASSERT_TRUE(f->BeginUpdate().ok());
    ASSERT_TRUE(f->tag(0)->Insert(Name(7), 3001).ok());
    ASSERT_TRUE(f->EndUpdate().ok());
    EXPECT_EQ(f->records_repaired(), c.mended ? 1u : 0u);
    EXPECT_EQ(RecordsUnder(f.get(), Name(8)), c.mended ? std::vector<uint32_t>{}
                                                       : std::vector<uint32_t>{5});
    EXPECT_EQ(RecordsUnder(f.get(), Name(99999)),
              c.mended ? std::vector<uint32_t>{5} : std::vector<uint32_t>{});
    // The counter moved on with the change, whatever its parity was.
    EXPECT_NE(f->change_counter(), 0x21u);
    f.reset();
    table_.reset();
  }
}

}  // namespace
}  // namespace xb
