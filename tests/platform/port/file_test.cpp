/*
 * Tests the port layer's File: positioned reads and writes, sizes, truncation, read-only opens and
 * one-byte range locks. Locks are checked between opens in this process and, through two seat
 * programs a child process runs by name, between processes. A seat writes a ready file once its
 * lock is held and waits for a release file before it exits. Each test starts from a fresh file
 * holding 0123456789.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "port/file.h"
#include "seat.h"
#include "temp_dir.h"

namespace xb::port {
namespace {

// Every lock test uses this byte. It lies far past the file's ten bytes, so the tests also show
// that a lock there needs no data under it.
constexpr uint64_t kLockByte = 0x7FFFFFFE;

// Polls every 5 ms, at most 6000 times (about 30 seconds), and reports whether the file appeared.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 6000; ++i) {
    if (std::ifstream(path).good()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Holds a lock on one byte until the test lets go.
// args: path offset shared|exclusive ready_file release_file
JTEST_SEAT(port_hold_lock) {
  // Exit codes are 2 when the open fails, 3 when the lock is refused, 4 when the release file
  // never comes and 0 otherwise. The ready file is written only once the lock is held.
  std::unique_ptr<File> f;
  if (!File::Open(args[0], Access::kReadWrite, &f).ok()) return 2;
  LockKind kind = args[2] == "exclusive" ? LockKind::kExclusive : LockKind::kShared;
  if (!f->TryLock(std::stoull(args[1]), 1, kind).ok()) return 3;
  std::ofstream(args[3]) << "ready";
  return WaitForFile(args[4]) ? 0 : 4;
}

// Exit code: 0 when the lock was granted, 10 when it is held elsewhere.
JTEST_SEAT(port_try_lock) {
  std::unique_ptr<File> f;
  if (!File::Open(args[0], Access::kReadWrite, &f).ok()) return 2;
  LockKind kind = args[2] == "exclusive" ? LockKind::kExclusive : LockKind::kShared;
  // Besides 0 and 10, a failed open gives 2 and any other refusal 1.
  Status s = f->TryLock(std::stoull(args[1]), 1, kind);
  return s.ok() ? 0 : s.IsLocked() ? 10 : 1;
}

class FileTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("data.bin");
    std::ofstream(path_, std::ios::binary) << "0123456789";
  }
  // A helper that returns a value cannot use ASSERT, so a failed open is recorded as a non-fatal
  // failure.
  std::unique_ptr<File> OpenRw() {
    std::unique_ptr<File> f;
    Status s = File::Open(path_, Access::kReadWrite, &f);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return f;
  }
  jtest::TempDir dir_;
  std::string path_;
};

TEST_F(FileTest, PositionedReadsAndWrites) {
  auto f = OpenRw();
  ASSERT_TRUE(f->Write(2, "ab", 2).ok());
  ASSERT_TRUE(f->Write(12, "z", 1).ok());  // past the end: a hole of zeros
  char buf[13];
  ASSERT_TRUE(f->Read(0, 13, buf).ok());
  // Bytes 2 and 3 were overwritten, 10 and 11 are the zero hole and 12 holds z.
  EXPECT_EQ(std::string(buf, 13), std::string("01ab456789\0\0z", 13));
  uint64_t size = 0;
  ASSERT_TRUE(f->Size(&size).ok());
  EXPECT_EQ(size, 13u);
  ASSERT_TRUE(f->Truncate(4).ok());
  ASSERT_TRUE(f->Size(&size).ok());
  EXPECT_EQ(size, 4u);
  EXPECT_TRUE(f->Sync().ok());
}

TEST_F(FileTest, ShortReads) {
  auto f = OpenRw();
  char buf[8];
  size_t got = 99;
  // ReadUpTo returns only what lies before the end: 4 bytes from offset 6, and 0 at offset 10,
  // both as success. Read wants all 8 and reports the short read as corruption naming the file.
  ASSERT_TRUE(f->ReadUpTo(6, 8, buf, &got).ok());
  EXPECT_EQ(got, 4u);
  ASSERT_TRUE(f->ReadUpTo(10, 8, buf, &got).ok());
  EXPECT_EQ(got, 0u);
  Status s = f->Read(6, 8, buf);
  EXPECT_TRUE(s.IsCorruption()) << s.ToString();
  EXPECT_NE(s.message().find(path_), std::string::npos) << s.message();
}

TEST_F(FileTest, OpenFailures) {
  std::unique_ptr<File> f;
  EXPECT_TRUE(File::Open(dir_.File("missing.bin"), Access::kReadOnly, &f).IsNotFound());
  // Opening a directory fails and leaves f empty.
  Status s = File::Open(dir_.path(), Access::kReadOnly, &f);
  EXPECT_FALSE(s.ok());
  EXPECT_FALSE(f);
}

TEST_F(FileTest, ReadOnlyOpenRefusesWrites) {
  std::unique_ptr<File> f;
  ASSERT_TRUE(File::Open(path_, Access::kReadOnly, &f).ok());
  EXPECT_FALSE(f->writable());
  EXPECT_EQ(f->Write(0, "x", 1).code(), Status::Code::kReadOnly);
  EXPECT_EQ(f->Truncate(0).code(), Status::Code::kReadOnly);
  // A read-only open may still take a shared lock.
  EXPECT_TRUE(f->TryLock(kLockByte, 1, LockKind::kShared).ok());
  std::ifstream in(path_);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "0123456789");
}

struct LockCase {
  LockKind first, second;
  bool compatible;
};

const LockCase kLockCases[] = {
    {LockKind::kShared, LockKind::kShared, true},
    {LockKind::kShared, LockKind::kExclusive, false},
    {LockKind::kExclusive, LockKind::kShared, false},
    {LockKind::kExclusive, LockKind::kExclusive, false},
};

const char* Name(LockKind k) { return k == LockKind::kExclusive ? "exclusive" : "shared"; }

// Two opens in one process exclude each other: the locks belong to the open file,
// not to the process.
TEST_F(FileTest, LocksBetweenTwoOpensOfOneProcess) {
  for (const LockCase& c : kLockCases) {
    SCOPED_TRACE(std::string(Name(c.first)) + " then " + Name(c.second));
    // a and b are opened anew for each case and closed at the end of its body, so no lock carries
    // into the next case.
    auto a = OpenRw();
    auto b = OpenRw();
    ASSERT_TRUE(a->TryLock(kLockByte, 1, c.first).ok());
    Status s = b->TryLock(kLockByte, 1, c.second);
    EXPECT_EQ(s.ok(), c.compatible) << s.ToString();
    if (!c.compatible) {
      EXPECT_TRUE(s.IsLocked()) << s.ToString();
      EXPECT_NE(s.message().find(path_), std::string::npos);
    }
    EXPECT_TRUE(b->TryLock(kLockByte - 1, 1, LockKind::kExclusive).ok()) << "neighbour byte";
    EXPECT_TRUE(a->TryLock(kLockByte, 1, c.first).ok()) << "the holder again";
    if (!c.compatible) {
      ASSERT_TRUE(a->Unlock(kLockByte, 1).ok());
      EXPECT_TRUE(b->TryLock(kLockByte, 1, c.second).ok()) << "after unlock";
    }
  }
}

// One open asking again for a byte it holds changes the kind of its lock, as POSIX
// does (Windows keeps a second lock instead, which the port layer hides); a refused
// change leaves the lock it had.
TEST_F(FileTest, AnOpenChangesTheKindOfItsLock) {
  auto a = OpenRw();
  auto b = OpenRw();
  ASSERT_TRUE(a->TryLock(kLockByte, 1, LockKind::kShared).ok());
  ASSERT_TRUE(a->TryLock(kLockByte, 1, LockKind::kExclusive).ok()) << "up, nobody else";
  EXPECT_TRUE(b->TryLock(kLockByte, 1, LockKind::kShared).IsLocked());
  ASSERT_TRUE(a->TryLock(kLockByte, 1, LockKind::kShared).ok()) << "down";
  ASSERT_TRUE(b->TryLock(kLockByte, 1, LockKind::kShared).ok());
  EXPECT_TRUE(a->TryLock(kLockByte, 1, LockKind::kExclusive).IsLocked()) << "up, b shares";
  ASSERT_TRUE(b->Unlock(kLockByte, 1).ok());
  EXPECT_TRUE(b->TryLock(kLockByte, 1, LockKind::kExclusive).IsLocked()) << "a kept its lock";
  ASSERT_TRUE(a->Unlock(kLockByte, 1).ok());
  // One Unlock frees the byte even though a asked for it several times, since each request changed
  // its one lock rather than adding another.
  EXPECT_TRUE(a->Unlock(kLockByte, 1).ok()) << "unlocking what is not held";
  EXPECT_TRUE(b->TryLock(kLockByte, 1, LockKind::kExclusive).ok()) << "one unlock frees it";
}

TEST_F(FileTest, ClosingAnOpenReleasesOnlyItsLocks) {
  auto a = OpenRw();
  auto b = OpenRw();
  auto c = OpenRw();
  ASSERT_TRUE(a->TryLock(kLockByte, 1, LockKind::kExclusive).ok());
  ASSERT_TRUE(b->TryLock(kLockByte - 1, 1, LockKind::kExclusive).ok());
  b.reset();  // a classic POSIX lock would have dropped a's lock here too
  EXPECT_TRUE(c->TryLock(kLockByte, 1, LockKind::kShared).IsLocked());
  // b's byte is free at once, while a's byte stays held.
  EXPECT_TRUE(c->TryLock(kLockByte - 1, 1, LockKind::kExclusive).ok());
  a.reset();
  EXPECT_TRUE(c->TryLock(kLockByte, 1, LockKind::kExclusive).ok());
}

TEST_F(FileTest, LocksSeenByAnotherProcess) {
  for (const LockCase& c : kLockCases) {
    SCOPED_TRACE(std::string(Name(c.first)) + " then " + Name(c.second));
    // Each case has its own ready and release names, so a file left by an earlier case cannot
    // signal this one.
    const std::string ready = dir_.File(std::string("ready-") + Name(c.first) + Name(c.second));
    const std::string release = ready + ".release";
    pid_t pid = jtest::StartSeat(
        "port_hold_lock", {path_, std::to_string(kLockByte), Name(c.first), ready, release});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForFile(ready));
    auto f = OpenRw();
    Status s = f->TryLock(kLockByte, 1, c.second);
    EXPECT_EQ(s.ok(), c.compatible) << s.ToString();
    if (!c.compatible) {
      EXPECT_TRUE(s.IsLocked()) << s.ToString();
    }
    // A granted lock is dropped before the seat is released.
    if (s.ok()) {
      ASSERT_TRUE(f->Unlock(kLockByte, 1).ok());
    }
    std::ofstream(release) << "go";
    EXPECT_EQ(jtest::WaitSeat(pid), 0);
    // The seat's lock ended with its process, so this open now gets an exclusive lock.
    EXPECT_TRUE(f->TryLock(kLockByte, 1, LockKind::kExclusive).ok()) << "after the seat ended";

    // This process holds, the seat asks.
    auto g = OpenRw();
    // f still holds that exclusive lock; closing it lets g take the first kind.
    f.reset();
    ASSERT_TRUE(g->TryLock(kLockByte, 1, c.first).ok());
    // The seat asks for the second kind and exits 0 if granted or 10 if the lock is held here.
    const int code = jtest::WaitSeat(jtest::StartSeat(
        "port_try_lock", {path_, std::to_string(kLockByte), Name(c.second)}));
    EXPECT_EQ(code, c.compatible ? 0 : 10);
  }
}

}  // namespace
}  // namespace xb::port
