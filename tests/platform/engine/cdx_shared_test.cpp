// Several opens of one index: in this process and in seat processes. A reader must
// see another seat's committed changes as soon as the change counter moves, never a
// half-written state, and must serve repeated seeks from its cache. Other programs
// change it the classic way (pages first, then the counter by one, no mark, no
// journal): their pages are not read half written, and an odd counter or a mark they
// outlived sends nobody to mend a record.
#include <gtest/gtest.h>

#include <unistd.h>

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

// The first tag's key length and root page, read straight from the file's bytes d.
uint32_t FirstTagRoot(const std::string& d, uint16_t* key_length) {
  auto u8 = [&](uint32_t at) { return reinterpret_cast<const uint8_t*>(d.data() + at); };
  cdx::Node dir;
  std::string why;
  const uint32_t dir_root = cdx::GetU32(u8(0));
  if (!cdx::DecodeNode(u8(dir_root), dir_root, 10, ' ', &dir, &why)) return 0;
  const uint32_t header = dir.recnos[0];
  *key_length = cdx::GetU16(u8(header + 12));
  return cdx::GetU32(u8(header));
}

// Levels of the first tag's tree, read straight from the file.
int FirstTagDepth(const std::string& path) {
  const std::string d = cdxtest::ReadAll(path);
  auto u8 = [&](uint32_t at) { return reinterpret_cast<const uint8_t*>(d.data() + at); };
  uint16_t len = 0;
  uint32_t at = FirstTagRoot(d, &len);
  if (at == 0) return -1;
  std::string why;
  for (int depth = 1; depth < 40; ++depth) {
    cdx::Node n;
    if (!cdx::DecodeNode(u8(at), at, len, ' ', &n, &why)) return -1;
    if (n.leaf()) return depth;
    at = n.children[0];
  }
  return -1;
}

// A classic writer in the middle of a change: it holds the index lock and has written
// one page (here: the first tag's root, zeroed) but not yet the others nor the counter;
// then it puts the page back and lets go.
// args: index ready
JTEST_SEAT(cdx_classic_midwrite) {
  std::unique_ptr<port::File> f;
  if (!port::File::Open(args[0], port::Access::kReadWrite, &f).ok()) return 2;
  if (!f->TryLock(locks::kIndexUpdateLock, 1, port::LockKind::kExclusive).ok()) return 3;
  uint16_t key_length = 0;
  const uint32_t root = FirstTagRoot(cdxtest::ReadAll(args[0]), &key_length);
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

class CdxSharedTest : public ::testing::Test {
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
  std::string MakeRow(uint32_t recno) {
    std::string rec;
    EXPECT_TRUE(table_->ReadRecord(recno, &rec).ok());
    return rec;
  }
  std::unique_ptr<CdxFile> OpenShared() {
    std::unique_ptr<CdxFile> f;
    Status s = CdxFile::Open(path(), OpenMode::kShared, false, &table_->fields(), &f);
    EXPECT_TRUE(s.ok()) << s.ToString();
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

TEST_F(CdxSharedTest, ReaderSeesAWritersChangeOnceTheCounterMoves) {
  auto writer = OpenShared();
  auto reader = OpenShared();
  TagCursor c(reader->tag(0));
  bool found = false;
  ASSERT_TRUE(c.Seek(Name(200), &found).ok());
  ASSERT_TRUE(found);
  const uint32_t before = reader->change_counter();

  // An update that changes nothing leaves the counter (and every cache) alone.
  ASSERT_TRUE(writer->BeginUpdate().ok());
  ASSERT_TRUE(writer->UpdateRecordKeys(5, MakeRow(5), MakeRow(5)).ok());
  ASSERT_TRUE(writer->EndUpdate().ok());
  EXPECT_EQ(reader->change_counter(), before);

  ASSERT_TRUE(writer->BeginUpdate().ok());
  EXPECT_TRUE(reader->BeginUpdate().IsLocked());  // one writer at a time
  CdxTag* wt = writer->tag(0);
  ASSERT_TRUE(wt->Insert(Name(201), 9001).ok());
  ASSERT_TRUE(wt->Remove(Name(202), 102).ok());
  ASSERT_TRUE(writer->EndUpdate().ok());

  EXPECT_EQ(reader->change_counter(), before + 2);
  ASSERT_TRUE(c.Next().ok());
  EXPECT_EQ(c.key(), Name(201));
  EXPECT_EQ(c.recno(), 9001u);
  ASSERT_TRUE(c.Next().ok());
  EXPECT_EQ(c.key(), Name(204));  // 202 is gone

  // The cursor's own entry removed under it: it goes on from where the entry was.
  ASSERT_TRUE(writer->BeginUpdate().ok());
  ASSERT_TRUE(wt->Remove(Name(204), 103).ok());
  ASSERT_TRUE(writer->EndUpdate().ok());
  ASSERT_TRUE(c.Next().ok());
  EXPECT_EQ(c.key(), Name(206));
  ASSERT_TRUE(writer->BeginUpdate().ok());
  ASSERT_TRUE(wt->Remove(Name(206), 104).ok());
  ASSERT_TRUE(writer->EndUpdate().ok());
  ASSERT_TRUE(c.Prev().ok());
  EXPECT_EQ(c.key(), Name(201));

  // After a second writer seat took its turn, the first one can write again.
  ASSERT_TRUE(reader->BeginUpdate().ok());
  ASSERT_TRUE(reader->tag(0)->Insert(Name(1), 9002).ok());
  ASSERT_TRUE(reader->EndUpdate().ok());
  TagCursor w(wt);
  ASSERT_TRUE(w.First().ok());
  EXPECT_EQ(w.key(), Name(0));
  ASSERT_TRUE(w.Next().ok());
  EXPECT_EQ(w.recno(), 9002u);
}

// A writer asks whether keys move, then moves them; what it worked out for the one
// pair of records is not taken for another pair.
TEST_F(CdxSharedTest, KeysWorkedOutForOneChangeAreNotUsedForAnother) {
  auto writer = OpenShared();
  const std::string old_rec = MakeRow(7);  // NAME = Name(12)
  auto with_name = [&](const std::string& name) {
    std::string rec = old_rec;
    rec.replace(1, 20, std::string(name).append(20 - name.size(), ' '));
    return rec;
  };
  const std::string asked = with_name(Name(13)), written = with_name(Name(5001));
  EXPECT_TRUE(writer->KeysChange(old_rec, asked));
  EXPECT_FALSE(writer->KeysChange(old_rec, old_rec));
  EXPECT_TRUE(writer->KeysChange(old_rec, asked));
  ASSERT_TRUE(writer->BeginUpdate().ok());
  ASSERT_TRUE(writer->UpdateRecordKeys(7, old_rec, written).ok());
  ASSERT_TRUE(writer->EndUpdate().ok());
  TagCursor c(writer->tag(0));
  bool found = false;
  ASSERT_TRUE(c.Seek(Name(5001), &found).ok());
  ASSERT_TRUE(found);
  EXPECT_EQ(c.recno(), 7u);
  ASSERT_TRUE(c.Seek(Name(13), &found).ok());
  EXPECT_FALSE(found);
  ASSERT_TRUE(c.Seek(Name(12), &found).ok());
  EXPECT_FALSE(found);
  // And the pair asked about, then written, moves as asked.
  EXPECT_TRUE(writer->KeysChange(written, asked));
  ASSERT_TRUE(writer->BeginUpdate().ok());
  ASSERT_TRUE(writer->UpdateRecordKeys(7, written, asked).ok());
  ASSERT_TRUE(writer->EndUpdate().ok());
  ASSERT_TRUE(c.Seek(Name(13), &found).ok());
  ASSERT_TRUE(found);
  EXPECT_EQ(c.recno(), 7u);
  ASSERT_TRUE(c.Seek(Name(5001), &found).ok());
  EXPECT_FALSE(found);
}

TEST_F(CdxSharedTest, CachedSeeksReadNoPagesAndColdOnesNoMoreThanTheDepth) {
  const int depth = FirstTagDepth(path());
  ASSERT_GE(depth, 2);
  auto writer = OpenShared();
  auto reader = OpenShared();
  TagCursor c(reader->tag(0));
  bool found = false;
  const uint64_t opened = reader->pages_read();
  ASSERT_TRUE(c.Seek(Name(1000), &found).ok());
  EXPECT_EQ(reader->pages_read() - opened, static_cast<uint64_t>(depth));
  for (int i = 0; i < 6000; ++i) ASSERT_TRUE(c.Seek(Name(i), &found).ok());  // all cached
  uint64_t start = reader->pages_read();
  for (int i = 0; i < 6000; i += 37) {
    ASSERT_TRUE(c.Seek(Name(i), &found).ok());
    EXPECT_EQ(found, i % 2 == 0);
  }
  EXPECT_EQ(reader->pages_read(), start);

  // Another seat wrote: the cache is dropped, and each seek reads at most one path.
  ASSERT_TRUE(writer->BeginUpdate().ok());
  ASSERT_TRUE(writer->tag(0)->Insert(Name(3), 9000).ok());
  ASSERT_TRUE(writer->EndUpdate().ok());
  start = reader->pages_read();
  ASSERT_TRUE(c.Seek(Name(3), &found).ok());
  EXPECT_TRUE(found);
  EXPECT_EQ(c.recno(), 9000u);
  EXPECT_LE(reader->pages_read() - start, static_cast<uint64_t>(depth));
  start = reader->pages_read();
  ASSERT_TRUE(c.Seek(Name(3), &found).ok());
  EXPECT_EQ(reader->pages_read(), start);

  // A bounded cache still answers, reading one path per seek at most.
  reader->set_cache_pages(2);
  for (int i = 0; i < 6000; i += 101) {
    start = reader->pages_read();
    ASSERT_TRUE(c.Seek(Name(i), &found).ok());
    EXPECT_LE(reader->pages_read() - start, static_cast<uint64_t>(depth));
  }
}

TEST_F(CdxSharedTest, AFileBuiltAgainIsNotTakenForTheOneCached) {
  auto reader = OpenShared();
  const uint32_t before = reader->change_counter();
  EXPECT_EQ(cdxtest::WalkForward(reader->tag(0)).size(), 3000u);
  uint32_t recno = 0;
  ASSERT_TRUE(table_->Append(cdxtest::MakeRecord(*table_, {Value::Char("A first")}), &recno).ok());
  ASSERT_TRUE(CdxFile::Create(path(), table_.get(), {{"NAME", "NAME"}}).ok());
  EXPECT_GT(reader->change_counter(), before);
  TagCursor c(reader->tag(0));
  ASSERT_TRUE(c.First().ok());
  EXPECT_EQ(c.recno(), recno);
}

// Seat: inserts entries <letter>00000.. one update each, retrying while another seat
// holds the update lock. Args: index path, count, letter.
JTEST_SEAT(cdx_appender) {
  std::unique_ptr<CdxFile> f;
  if (!CdxFile::Open(args[0], OpenMode::kShared, false, nullptr, &f).ok()) return 2;
  const int count = std::stoi(args[1]);
  for (int i = 0; i < count; ++i) {
    Status s;
    while ((s = f->BeginUpdate()).IsLocked()) std::this_thread::yield();
    if (!s.ok()) return 3;
    // Scattered order, so that pages split all over the tree.
    std::string key = args[2].substr(0, 1) + Name((i * 7919) % count).substr(1);
    if (!f->tag(0)->Insert(key, 20000 + i).ok()) return 4;
    if (!f->EndUpdate().ok()) return 5;
  }
  return 0;
}

// Seat: starts an update, changes entries and dies without ending it.
JTEST_SEAT(cdx_dies_mid_update) {
  std::unique_ptr<CdxFile> f;
  if (!CdxFile::Open(args[0], OpenMode::kShared, false, nullptr, &f).ok()) return 2;
  if (!f->BeginUpdate().ok()) return 3;
  for (int i = 0; i < 50; ++i) {
    if (!f->tag(0)->Insert("A dying write       ", 7 + i).ok()) return 4;
  }
  _exit(0);
}

TEST_F(CdxSharedTest, ReadersWalkConsistentlyWhileSeatsWrite) {
  const char* count = std::getenv("JORNEL_CDX_STRESS") ? std::getenv("JORNEL_CDX_STRESS") : "150";
  const pid_t a = jtest::StartSeat("cdx_appender", {path(), count, "W"});
  const pid_t b = jtest::StartSeat("cdx_appender", {path(), count, "X"});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  auto reader = OpenShared();
  size_t last_count = 0;
  int walks = 0;
  int done = 0;
  while (done < 2) {
    // Every walk is strictly ordered; entries only ever grow in number.
    auto entries = cdxtest::WalkForward(reader->tag(0));
    for (size_t i = 1; i < entries.size(); ++i) ASSERT_LT(entries[i - 1], entries[i]) << i;
    ASSERT_GE(entries.size(), last_count);
    last_count = entries.size();
    ++walks;
    int code = 0;
    for (pid_t p : {a, b}) {
      if (p > 0 && jtest::SeatEnded(p, &code)) {
        EXPECT_EQ(code, 0);
        ++done;
      }
    }
  }
  const auto entries = cdxtest::WalkForward(reader->tag(0));
  const long n = std::stol(count);
  EXPECT_EQ(entries.size(), 3000u + 2 * n);
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const cdxtest::Entry& e) { return e.first[0] == 'W'; }),
            n);
  std::vector<std::string> problems;
  ASSERT_TRUE(CheckIndex(nullptr, reader.get(), &problems).ok());
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_GT(walks, 0);
  RecordProperty("walks", walks);
}

TEST_F(CdxSharedTest, AWriterThatDiedLeavesTheFileAsItWas) {
  const uint32_t before = OpenShared()->change_counter();
  const pid_t p = jtest::StartSeat("cdx_dies_mid_update", {path()});
  ASSERT_EQ(jtest::WaitSeat(p), 0);
  auto f = OpenShared();
  EXPECT_EQ(f->change_counter(), before);
  EXPECT_EQ(cdxtest::WalkForward(f->tag(0)).size(), 3000u);
  // Its update lock went with it.
  ASSERT_TRUE(f->BeginUpdate().ok());
  ASSERT_TRUE(f->EndUpdate().ok());
}

// A counter left odd (by a writer that died while writing, or by another program)
// holds up neither readers nor the next writer, which moves it on to even.
TEST_F(CdxSharedTest, ACounterLeftOddIsNotAWriterAtWork) {
  std::string bytes = cdxtest::ReadAll(path());
  bytes.replace(8, 4, std::string("\x00\x00\x00\x11", 4));
  cdxtest::WriteAll(path(), bytes);
  auto f = OpenShared();
  auto other = OpenShared();
  EXPECT_EQ(f->change_counter(), 0x11u);
  EXPECT_EQ(cdxtest::WalkForward(f->tag(0)).size(), 3000u);
  TagCursor c(other->tag(0));
  ASSERT_TRUE(c.Last().ok());
  ASSERT_TRUE(f->BeginUpdate().ok());
  ASSERT_TRUE(f->tag(0)->Insert(Name(99999), 1).ok());
  ASSERT_TRUE(f->EndUpdate().ok());
  EXPECT_EQ(f->change_counter(), 0x14u);
  ASSERT_TRUE(c.Next().ok());
  EXPECT_EQ(c.key(), Name(99999));
  EXPECT_EQ(cdxtest::WalkForward(f->tag(0)).size(), 3001u);
}

// The classic way of changing the file (tests play another program with it): the
// counter one step higher per update, odd or even, after the pages; no mark, no
// journal; a Jornel seat reads the change and writes after it.
TEST_F(CdxSharedTest, AClassicWriterMovesTheCounterByOneAndLeavesOurBytesAlone) {
  auto classic = OpenShared();
  classic->set_write_style(WriteStyle::kClassic);
  auto jornel = OpenShared();
  TagCursor c(jornel->tag(0));
  ASSERT_TRUE(c.Last().ok());
  const std::string before = cdxtest::ReadAll(path());
  const uint32_t start = classic->change_counter();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(classic->BeginUpdate().ok());
    ASSERT_TRUE(classic->MarkRecord(7).ok());
    // Enough entries to split leaves: pages taken, the tree's shape changed.
    for (int k = 0; k < 200; ++k) {
      ASSERT_TRUE(classic->tag(0)->Insert(Name(100000 + i * 1000 + k), 3000 + k).ok());
    }
    ASSERT_TRUE(classic->EndUpdate().ok());
    const std::string now = cdxtest::ReadAll(path());
    EXPECT_EQ(cdx::GetU32BE(reinterpret_cast<const uint8_t*>(now.data()) + 8), start + i + 1);
    EXPECT_EQ(now.substr(16, 12), before.substr(16, 12)) << "mark and journal bytes";
  }
  EXPECT_EQ(jornel->change_counter() % 2, 1u);
  ASSERT_TRUE(c.Next().ok());
  EXPECT_EQ(c.key(), Name(100000));
  ASSERT_TRUE(jornel->BeginUpdate().ok());
  ASSERT_TRUE(jornel->MarkRecord(1).ok());
  ASSERT_TRUE(jornel->tag(0)->Insert(Name(99999), 1).ok());
  ASSERT_TRUE(jornel->EndUpdate().ok());
  EXPECT_NE(jornel->change_counter(), start + 3);
  EXPECT_EQ(cdxtest::WalkForward(classic->tag(0)).size(), 3601u);
  std::vector<std::string> problems;
  ASSERT_TRUE(CheckIndex(nullptr, jornel.get(), &problems).ok());
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// Pages a writer is changing are not read until it lets go of the lock, even though the
// counter has not moved: the reader takes the shared lock for what it must read.
TEST_F(CdxSharedTest, AReaderWaitsForAWriterThatLeavesTheCounterAlone) {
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
TEST_F(CdxSharedTest, OnlyOurOwnMarkForThisCounterSendsAnyoneToMend) {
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
    f->AttachTable(table_.get());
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
