// Several opens of one table, in this process and in seats (other processes): open
// modes, record locks and appends. Also as other programs see them: a probe in another
// process asks, with the system's own calls (the ones a classic xBase driver makes),
// which bytes are locked and whether the file may be opened, while this process holds a
// record, an append, the whole table or an open; and what another program holds keeps
// this engine's appends and opens out.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <set>
#include <thread>

#include "dbf_test_util.h"
#include "engine/dbf_header.h"
#include "engine/dbf_table.h"
#include "engine/lock_offsets.h"
#include "seat.h"
#include "temp_dir.h"

namespace xb {
namespace {

using jtest::Field;

OpenMode ModeFrom(const std::string& s) {
  return s == "exclusive" ? OpenMode::kExclusive : OpenMode::kShared;
}

const char* ModeName(OpenMode m) { return m == OpenMode::kExclusive ? "exclusive" : "shared"; }

// Holds a table (and optionally a lock in it) until the test says so.
// args: path mode what(open|record:N|header) ready_file release_file
JTEST_SEAT(dbf_hold) {
  std::unique_ptr<DbfTable> t;
  if (!DbfTable::Open(args[0], ModeFrom(args[1]), false, &t).ok()) return 2;
  const std::string& what = args[2];
  if (what.rfind("record:", 0) == 0) {
    if (!t->LockRecord(static_cast<uint32_t>(std::stoul(what.substr(7)))).ok()) return 3;
  } else if (what == "header") {
    if (!t->file()->TryLock(locks::kHeaderLock, 1, port::LockKind::kExclusive).ok()) return 3;
  }
  jtest::Touch(args[3]);
  return jtest::WaitForFile(args[4]) ? 0 : 4;
}

// Tries to open a table. Exit code: 0 opened, 10 in use, 1 anything else.
JTEST_SEAT(dbf_try_open) {
  std::unique_ptr<DbfTable> t;
  Status s = DbfTable::Open(args[0], ModeFrom(args[1]), false, &t);
  if (s.ok()) return 0;
  return s.IsInUse() ? 10 : 1;
}

// Tries to lock one record of a table open shared. Exit code: 0 locked, 10 locked
// by someone else, 1 anything else.
JTEST_SEAT(dbf_try_lock_record) {
  std::unique_ptr<DbfTable> t;
  if (!DbfTable::Open(args[0], OpenMode::kShared, false, &t).ok()) return 1;
  Status s = t->LockRecord(static_cast<uint32_t>(std::stoul(args[1])));
  if (s.ok()) return 0;
  return s.IsLocked() ? 10 : 1;
}

// Appends `count` records named "<id>-<i>", retrying while the header is locked.
// args: path id count start_file
JTEST_SEAT(dbf_append_many) {
  std::unique_ptr<DbfTable> t;
  if (!DbfTable::Open(args[0], OpenMode::kShared, false, &t).ok()) return 2;
  if (!jtest::WaitForFile(args[3])) return 4;
  const int count = std::stoi(args[2]);
  for (int i = 0; i < count; ++i) {
    const std::string rec =
        jtest::MakeRecord(*t, {{"NOMBRE", Value::Char(args[1] + "-" + std::to_string(i))}});
    uint32_t recno = 0;
    int tries = 0;
    Status s;
    while ((s = t->Append(rec, &recno)).IsLocked() && ++tries < 100000) {
      std::this_thread::yield();
    }
    if (!s.ok()) return 3;
  }
  return 0;
}

// What another program would be told. "lock:OFFSET:LEN" whether any byte of the range
// is locked by someone (F_OFD_GETLK, and the traditional F_GETLK a classic driver
// uses; LockFileEx on Windows); "share:sh" / "share:ex" whether a shared or exclusive
// use could be marked (flock(); the share mode of CreateFile on Windows). Each answer
// is '1' (refused: someone holds it) or '0'.
#ifdef _WIN32
char Probe(const std::string& path, const std::string& what) {
  if (what.rfind("share:", 0) == 0) {
    const DWORD share = what == "share:ex" ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION ? '1' : 'E';
    CloseHandle(h);
    return '0';
  }
  unsigned long long at = 0, len = 0;
  if (std::sscanf(what.c_str(), "lock:%llx:%llx", &at, &len) != 2) return 'E';
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 'E';
  OVERLAPPED ov = {};
  ov.Offset = static_cast<DWORD>(at);
  ov.OffsetHigh = static_cast<DWORD>(at >> 32);
  char r = '1';
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                 static_cast<DWORD>(len), static_cast<DWORD>(len >> 32), &ov)) {
    UnlockFileEx(h, 0, static_cast<DWORD>(len), static_cast<DWORD>(len >> 32), &ov);
    r = '0';
  }
  CloseHandle(h);
  return r;
}
#else
char Probe(const std::string& path, const std::string& what) {
  const int fd = open(path.c_str(), O_RDWR);
  if (fd < 0) return 'E';
  char r = 'E';
  if (what.rfind("share:", 0) == 0) {
    const int op = (what == "share:ex" ? LOCK_EX : LOCK_SH) | LOCK_NB;
    r = flock(fd, op) == 0 ? '0' : (errno == EWOULDBLOCK ? '1' : 'E');
  } else {
    unsigned long long at = 0, len = 0;
    if (std::sscanf(what.c_str(), "lock:%llx:%llx", &at, &len) == 2) {
      struct flock fl;
      std::memset(&fl, 0, sizeof fl);
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_start = static_cast<off_t>(at);
      fl.l_len = static_cast<off_t>(len);
      struct flock classic = fl;
      if (fcntl(fd, F_OFD_GETLK, &fl) == 0 && fcntl(fd, F_GETLK, &classic) == 0) {
        // Both kinds of lock must tell the same.
        const bool ofd = fl.l_type != F_UNLCK, traditional = classic.l_type != F_UNLCK;
        r = ofd != traditional ? 'X' : (ofd ? '1' : '0');
      }
    }
  }
  close(fd);
  return r;
}
#endif

// args: path out_file probes...
JTEST_SEAT(dbf_probe) {
  std::string answers;
  for (size_t i = 2; i < args.size(); ++i) answers.push_back(Probe(args[0], args[i]));
  jtest::WriteAll(args[1], answers);
  return 0;
}

std::string Hex(uint64_t v) {
  char b[32];
  std::snprintf(b, sizeof b, "%llx", static_cast<unsigned long long>(v));
  return b;
}

std::string LockProbe(uint64_t at, uint64_t len = 1) { return "lock:" + Hex(at) + ":" + Hex(len); }

class DbfLocks : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("Trabajo.dat");
    ASSERT_TRUE(DbfTable::Create(path_, {Field("NOMBRE", 'C', 12)}).ok());
    std::unique_ptr<DbfTable> t = Open(OpenMode::kShared);
    for (int i = 0; i < 3; ++i) {
      uint32_t recno;
      ASSERT_TRUE(t->Append(t->BlankRecord(), &recno).ok());
    }
  }

  std::unique_ptr<DbfTable> Open(OpenMode mode) {
    std::unique_ptr<DbfTable> t;
    Status s = DbfTable::Open(path_, mode, false, &t);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return t;
  }

  // Starts a dbf_hold seat and waits until it holds what it was asked to.
  pid_t Hold(OpenMode mode, const std::string& what) {
    const std::string ready = dir_.File("ready" + std::to_string(++seats_));
    release_ = dir_.File("release" + std::to_string(seats_));
    pid_t pid = jtest::StartSeat("dbf_hold", {path_, ModeName(mode), what, ready, release_});
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(jtest::WaitForFile(ready)) << "the seat did not get hold of the table";
    return pid;
  }

  void Release(pid_t pid) {
    jtest::Touch(release_);
    EXPECT_EQ(jtest::WaitSeat(pid), 0);
  }

  uint64_t Offset(uint32_t recno) const {
    return 65 + uint64_t{recno - 1} * 13;  // one field of 12 characters
  }

  // The answers of a probe in another process.
  std::string Ask(const std::vector<std::string>& probes) {
    const std::string out = dir_.File("answers" + std::to_string(++seats_));
    std::vector<std::string> args = {path_, out};
    args.insert(args.end(), probes.begin(), probes.end());
    EXPECT_EQ(jtest::WaitSeat(jtest::StartSeat("dbf_probe", args)), 0);
    return jtest::ReadAll(out);
  }

  void SetStructuralFlag() {
    std::string bytes = jtest::ReadAll(path_);
    bytes[28] = static_cast<char>(bytes[28] | kDbfFlagStructuralIndex);
    jtest::WriteAll(path_, bytes);
  }

  jtest::TempDir dir_;
  std::string path_;
  std::string release_;
  int seats_ = 0;
};

struct ModeCase {
  OpenMode held, wanted;
  bool opens;
};

const ModeCase kModeCases[] = {
    {OpenMode::kShared, OpenMode::kShared, true},
    {OpenMode::kShared, OpenMode::kExclusive, false},
    {OpenMode::kExclusive, OpenMode::kShared, false},
    {OpenMode::kExclusive, OpenMode::kExclusive, false},
};

TEST_F(DbfLocks, OpenModesInOneProcess) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(std::string(ModeName(c.held)) + " then " + ModeName(c.wanted));
    std::unique_ptr<DbfTable> first = Open(c.held);
    std::unique_ptr<DbfTable> second;
    Status s = DbfTable::Open(path_, c.wanted, false, &second);
    if (c.opens) {
      EXPECT_TRUE(s.ok()) << s.ToString();
    } else {
      EXPECT_TRUE(s.IsInUse()) << s.ToString();
      EXPECT_NE(s.message().find(path_), std::string::npos) << s.message();
      // A read-only open is refused just the same.
      EXPECT_TRUE(DbfTable::Open(path_, c.wanted, true, &second).IsInUse());
    }
    second.reset();
    first.reset();
    EXPECT_TRUE(DbfTable::Open(path_, c.wanted, false, &second).ok()) << "after closing";
  }
}

TEST_F(DbfLocks, OpenModesAcrossProcesses) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(std::string(ModeName(c.held)) + " then " + ModeName(c.wanted));
    // The seat holds, this process asks.
    pid_t pid = Hold(c.held, "open");
    std::unique_ptr<DbfTable> t;
    Status s = DbfTable::Open(path_, c.wanted, false, &t);
    EXPECT_EQ(s.ok(), c.opens) << s.ToString();
    if (!c.opens) {
      EXPECT_TRUE(s.IsInUse()) << s.ToString();
    }
    t.reset();
    Release(pid);
    // This process holds, a seat asks.
    t = Open(c.held);
    const int code = jtest::WaitSeat(jtest::StartSeat("dbf_try_open", {path_, ModeName(c.wanted)}));
    EXPECT_EQ(code, c.opens ? 0 : 10);
  }
}

TEST_F(DbfLocks, RecordLocksBetweenTwoOpens) {
  std::unique_ptr<DbfTable> a = Open(OpenMode::kShared);
  std::unique_ptr<DbfTable> b = Open(OpenMode::kShared);
  ASSERT_TRUE(a->LockRecord(1).ok());
  EXPECT_TRUE(a->LockRecord(1).ok());  // again: still ours
  EXPECT_TRUE(a->IsRecordLockedByMe(1));
  EXPECT_FALSE(b->IsRecordLockedByMe(1));
  Status s = b->LockRecord(1);
  EXPECT_TRUE(s.IsLocked()) << s.ToString();
  EXPECT_NE(s.message().find("record 1"), std::string::npos) << s.message();
  EXPECT_TRUE(b->LockRecord(2).ok());
  EXPECT_TRUE(a->LockRecord(2).IsLocked());
  // A locked record stays readable and the header stays free.
  std::string rec;
  EXPECT_TRUE(b->ReadRecord(1, &rec).ok());
  uint32_t recno;
  EXPECT_TRUE(b->Append(b->BlankRecord(), &recno).ok());
  ASSERT_TRUE(a->UnlockRecord(1).ok());
  EXPECT_FALSE(a->IsRecordLockedByMe(1));
  EXPECT_TRUE(b->LockRecord(1).ok());
  // Closing an open drops its locks.
  b.reset();
  EXPECT_TRUE(a->LockRecord(1).ok());
  EXPECT_TRUE(a->LockRecord(2).ok());
}

TEST_F(DbfLocks, RecordLockSeenByAnotherProcess) {
  pid_t pid = Hold(OpenMode::kShared, "record:3");
  std::unique_ptr<DbfTable> t = Open(OpenMode::kShared);
  EXPECT_TRUE(t->LockRecord(3).IsLocked());
  EXPECT_TRUE(t->LockRecord(2).ok());
  Release(pid);
  EXPECT_TRUE(t->LockRecord(3).ok());
  // And the other way round.
  EXPECT_EQ(jtest::WaitSeat(jtest::StartSeat("dbf_try_lock_record", {path_, "3"})), 10);
  EXPECT_EQ(jtest::WaitSeat(jtest::StartSeat("dbf_try_lock_record", {path_, "1"})), 0);
}

TEST_F(DbfLocks, ExclusiveOpenOwnsEveryRecord) {
  std::unique_ptr<DbfTable> t = Open(OpenMode::kExclusive);
  EXPECT_TRUE(t->LockRecord(1).ok());
  EXPECT_TRUE(t->IsRecordLockedByMe(2));
  EXPECT_TRUE(t->UnlockRecord(1).ok());
}

TEST_F(DbfLocks, AppendsFromTwoOpens) {
  std::unique_ptr<DbfTable> a = Open(OpenMode::kShared);
  std::unique_ptr<DbfTable> b = Open(OpenMode::kShared);
  uint32_t ra = 0, rb = 0;
  ASSERT_TRUE(a->Append(jtest::MakeRecord(*a, {{"NOMBRE", Value::Char("de a")}}), &ra).ok());
  ASSERT_TRUE(b->Append(jtest::MakeRecord(*b, {{"NOMBRE", Value::Char("de b")}}), &rb).ok());
  EXPECT_EQ(ra, 4u);
  EXPECT_EQ(rb, 5u);
  ASSERT_TRUE(a->RefreshCount().ok());
  EXPECT_EQ(a->record_count(), 5u);
  std::string rec;
  ASSERT_TRUE(a->ReadRecord(5, &rec).ok());
  EXPECT_EQ(jtest::FieldValue(*a, rec, "NOMBRE").str, "de b        ");
  ASSERT_TRUE(b->ReadRecord(4, &rec).ok());
  EXPECT_EQ(jtest::FieldValue(*b, rec, "NOMBRE").str, "de a        ");
  EXPECT_EQ(jtest::ReadAll(path_).size(), 65u + 5u * 13u + 1u);
}

TEST_F(DbfLocks, AppendRefusedWhileTheHeaderIsLocked) {
  pid_t pid = Hold(OpenMode::kShared, "header");
  std::unique_ptr<DbfTable> t = Open(OpenMode::kShared);
  const std::string before = jtest::ReadAll(path_);
  uint32_t recno = 0;
  Status s = t->Append(t->BlankRecord(), &recno);
  EXPECT_TRUE(s.IsLocked()) << s.ToString();
  EXPECT_EQ(jtest::ReadAll(path_), before);
  EXPECT_TRUE(t->SetIndexFlag(true).IsLocked());
  Release(pid);
  EXPECT_TRUE(t->Append(t->BlankRecord(), &recno).ok());
  EXPECT_EQ(recno, 4u);
}

// Two seats append at the same time: every record lands once, under its own number,
// and the count matches the file.
TEST_F(DbfLocks, ConcurrentAppendsFromTwoProcesses) {
  const int kEach = 200;
  const std::string start = dir_.File("start");
  pid_t a = jtest::StartSeat("dbf_append_many", {path_, "a", std::to_string(kEach), start});
  pid_t b = jtest::StartSeat("dbf_append_many", {path_, "b", std::to_string(kEach), start});
  jtest::Touch(start);
  EXPECT_EQ(jtest::WaitSeat(a), 0);
  EXPECT_EQ(jtest::WaitSeat(b), 0);

  std::unique_ptr<DbfTable> t = Open(OpenMode::kShared);
  ASSERT_EQ(t->record_count(), 3u + 2u * kEach);
  std::set<std::string> names;
  std::string rec;
  for (uint32_t r = 4; r <= t->record_count(); ++r) {
    ASSERT_TRUE(t->ReadRecord(r, &rec).ok());
    names.insert(jtest::FieldValue(*t, rec, "NOMBRE").str);
  }
  EXPECT_EQ(names.size(), 2u * kEach);
  EXPECT_TRUE(names.count("a-0         ") && names.count("b-199       "));
  EXPECT_EQ(jtest::ReadAll(path_).size(), 65u + t->record_count() * 13u + 1u);
}

// Every lock byte of both schemes, as the table holds them: a record, an append (seen
// from inside it), the whole table, and the open modes.
TEST_F(DbfLocks, EachLockIsWhereOtherProgramsLook) {
  const uint64_t classic_rec2 = locks::kClassicAppendLock + Offset(2);
  const uint64_t classic_rec4 = locks::kClassicAppendLock + Offset(4);
  const std::vector<std::string> probes = {
      LockProbe(locks::kClassicAppendLock),                  // 0 classic append
      LockProbe(classic_rec2),                               // 1 classic record 2
      LockProbe(locks::kClassicAppendLock + Offset(1)),      // 2 classic record 1
      LockProbe(locks::kHeaderLock),                         // 3 FoxPro header
      LockProbe(locks::RecordLock(2)),                       // 4 FoxPro record 2
      LockProbe(locks::RecordLock(1)),                       // 5 FoxPro record 1
      LockProbe(classic_rec4),                               // 6 classic record 4 (new)
      LockProbe(locks::RecordLock(4)),                       // 7 FoxPro record 4 (new)
      LockProbe(0x60000000),                                 // 8 inside the table range
      "share:sh",                                            // 9
      "share:ex",                                            // 10
  };
  struct Case {
    const char* what;
    bool structural;  // the header flags a structural index: FoxPro's scheme only
    std::string expected;
  };
  const Case cases[] = {
      //                                     0123456789A
      {"open shared, nothing locked", false, "00000000001"},
      {"record 2 locked", false, "01001000001"},
      {"record 2 locked, flagged table", true, "00001000001"},
      {"inside an append", false, "10010011001"},
      {"inside an append, flagged table", true, "00010001001"},
      {"whole table locked", false, "01111111101"},
      {"open exclusively", false, "11"},  // the two share probes only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.structural) SetStructuralFlag();
    const std::string what = c.what;
    std::string answers;
    if (what == "open exclusively") {
#ifdef _WIN32
      // Windows opens still deny nothing: exclusive use shows in the mode byte only.
      continue;
#endif
      std::unique_ptr<DbfTable> t = Open(OpenMode::kExclusive);
      answers = Ask({probes[9], probes[10]});
    } else {
      std::unique_ptr<DbfTable> t = Open(OpenMode::kShared);
      ASSERT_TRUE(t);
      EXPECT_EQ(t->classic_locks(), !c.structural);
      if (what.rfind("record 2", 0) == 0) {
        ASSERT_TRUE(t->LockRecord(2).ok());
        answers = Ask(probes);
      } else if (what.rfind("inside an append", 0) == 0) {
        uint32_t recno = 0;
        ASSERT_TRUE(t->AppendLocked(
                         t->BlankRecord(),
                         [&](uint32_t n) {
                           EXPECT_EQ(n, 4u);
                           answers = Ask(probes);
                           return Status::Ok();
                         },
                         &recno)
                        .ok());
        // The new record stays locked after the append; the append locks do not.
        const std::string after = Ask({probes[0], probes[3], probes[6], probes[7]});
        EXPECT_EQ(after, c.structural ? "0001" : "0011");
        ASSERT_TRUE(t->UnlockRecord(recno).ok());
      } else if (what == "whole table locked") {
        ASSERT_TRUE(t->LockTable().ok());
        // Its own record locks go on; another open's do not.
        EXPECT_TRUE(t->LockRecord(1).ok());
        std::unique_ptr<DbfTable> other = Open(OpenMode::kShared);
        EXPECT_TRUE(other->LockRecord(2).IsLocked());
        uint32_t recno = 0;
        EXPECT_TRUE(other->Append(other->BlankRecord(), &recno).IsLocked());
        answers = Ask(probes);
        ASSERT_TRUE(t->UnlockTable().ok());
        EXPECT_TRUE(other->LockRecord(2).ok());
      } else {
        answers = Ask(probes);
      }
    }
    EXPECT_EQ(answers, c.expected);
    // Put the table back as it was for the next case.
    std::string bytes = jtest::ReadAll(path_);
    bytes[28] = 0;
    bytes.resize(Offset(4));
    bytes[4] = 3;
    bytes.push_back('\x1A');
    jtest::WriteAll(path_, bytes);
  }
}

// A program that marks its use of the file the classic way keeps this engine's opens
// out, and the other way round (see the table above for this side's marks).
// args: path mode(sh|ex) ready release
JTEST_SEAT(dbf_share_hold) {
#ifdef _WIN32
  const DWORD share = args[1] == "ex" ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE h = CreateFileA(args[0].c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 2;
#else
  const int fd = open(args[0].c_str(), O_RDWR);
  if (fd < 0 || flock(fd, (args[1] == "ex" ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) return 2;
#endif
  jtest::Touch(args[2]);
  return jtest::WaitForFile(args[3]) ? 0 : 4;
}

TEST_F(DbfLocks, AnotherProgramsExclusiveUseIsSeen) {
  struct Case {
    const char* held;
    OpenMode wanted;
    bool opens;
  };
  const Case cases[] = {
      {"sh", OpenMode::kShared, true},
      {"sh", OpenMode::kExclusive, false},
      {"ex", OpenMode::kShared, false},
      {"ex", OpenMode::kExclusive, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.held) + (c.wanted == OpenMode::kShared ? " / shared" : " / exclusive"));
    const std::string ready = dir_.File("ready" + std::to_string(++n));
    const std::string release = dir_.File("release" + std::to_string(n));
    const pid_t seat = jtest::StartSeat("dbf_share_hold", {path_, c.held, ready, release});
    ASSERT_TRUE(jtest::WaitForFile(ready));
    std::unique_ptr<DbfTable> t;
    Status s = DbfTable::Open(path_, c.wanted, false, &t);
    EXPECT_EQ(s.ok(), c.opens) << s.ToString();
    if (!c.opens) {
      EXPECT_TRUE(s.IsInUse()) << s.ToString();
    }
    t.reset();
    jtest::Touch(release);
    EXPECT_EQ(jtest::WaitSeat(seat), 0);
  }
}

// A classic writer's append: under its lock at 0x40000000 it writes the record at the
// end, then the header. While it holds the lock, this engine neither appends nor takes
// its record for junk; afterwards it appends after it.
// args: path record ready release
JTEST_SEAT(dbf_classic_append) {
#ifdef _WIN32
  HANDLE h = CreateFileA(args[0].c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 2;
  OVERLAPPED ov = {};
  ov.Offset = static_cast<DWORD>(locks::kClassicAppendLock);
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) return 3;
  auto write_at = [&](uint64_t at, const std::string& b) {
    OVERLAPPED w = {};
    w.Offset = static_cast<DWORD>(at);
    DWORD done = 0;
    return WriteFile(h, b.data(), static_cast<DWORD>(b.size()), &done, &w) && done == b.size();
  };
  auto read_at = [&](uint64_t at, size_t n) {
    std::string b(n, '\0');
    OVERLAPPED r = {};
    r.Offset = static_cast<DWORD>(at);
    DWORD done = 0;
    ReadFile(h, b.data(), static_cast<DWORD>(n), &done, &r);
    return b;
  };
#else
  const int fd = open(args[0].c_str(), O_RDWR);
  if (fd < 0) return 2;
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(locks::kClassicAppendLock);
  fl.l_len = 1;
  if (fcntl(fd, F_SETLK, &fl) != 0) return 3;  // a traditional lock, as the driver takes
  auto write_at = [&](uint64_t at, const std::string& b) {
    return pwrite(fd, b.data(), b.size(), static_cast<off_t>(at)) == static_cast<ssize_t>(b.size());
  };
  auto read_at = [&](uint64_t at, size_t n) {
    std::string b(n, '\0');
    if (pread(fd, b.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) b.clear();
    return b;
  };
#endif
  const std::string head = read_at(0, 32);
  if (head.size() != 32) return 5;
  auto u16 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(head[at]) |
                                 static_cast<uint8_t>(head[at + 1]) << 8);
  };
  uint32_t count = 0;
  std::memcpy(&count, head.data() + 4, 4);
  const uint64_t at = u16(8) + uint64_t{count} * u16(10);
  if (!write_at(at, args[1])) return 6;
  jtest::Touch(args[2]);
  if (!jtest::WaitForFile(args[3])) return 4;
  std::string new_head = head;
  const uint32_t new_count = count + 1;
  std::memcpy(new_head.data() + 4, &new_count, 4);
  if (!write_at(0, new_head)) return 7;
  return 0;  // the lock goes with the process
}

TEST_F(DbfLocks, AClassicAppendIsNeitherOutrunNorCut) {
  std::unique_ptr<DbfTable> t = Open(OpenMode::kShared);
  const std::string theirs = " classic     ";
  ASSERT_EQ(theirs.size(), 13u);
  const std::string ready = dir_.File("ready"), release = dir_.File("release");
  const pid_t seat = jtest::StartSeat("dbf_classic_append", {path_, theirs, ready, release});
  ASSERT_TRUE(jtest::WaitForFile(ready));
  // Its record is in the file, not yet counted: ours may not go there, nor cut it.
  const std::string ours = jtest::MakeRecord(*t, {{"NOMBRE", Value::Char("jornel")}});
  uint32_t recno = 0;
  Status s = t->Append(ours, &recno);
  EXPECT_TRUE(s.IsLocked()) << s.ToString();
  EXPECT_EQ(jtest::ReadAll(path_).substr(Offset(4), 13), theirs);
  jtest::Touch(release);
  ASSERT_EQ(jtest::WaitSeat(seat), 0);
  ASSERT_TRUE(t->Append(ours, &recno).ok());
  EXPECT_EQ(recno, 5u);
  std::string rec;
  ASSERT_TRUE(t->ReadRecord(4, &rec).ok());
  EXPECT_EQ(rec, theirs);
  ASSERT_TRUE(t->ReadRecord(5, &rec).ok());
  EXPECT_EQ(rec, ours);
}

}  // namespace
}  // namespace xb
