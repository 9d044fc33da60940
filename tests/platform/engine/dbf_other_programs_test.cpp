// The table's locks as other programs see them: a probe in another process asks, with
// the system's own calls (the ones a classic xBase driver makes), which bytes are
// locked and whether the file may be opened, while this process holds a record, an
// append, the whole table or an open. And the other way round: what another program
// holds keeps this engine's appends and opens out.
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
#include <string>
#include <vector>

#include "dbf_test_util.h"
#include "engine/dbf_header.h"
#include "engine/dbf_table.h"
#include "engine/lock_offsets.h"
#include "seat.h"
#include "temp_dir.h"

namespace xb {
namespace {

using jtest::Field;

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

class DbfOtherPrograms : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("Jornel.dat");
    ASSERT_TRUE(DbfTable::Create(path_, {Field("NOMBRE", 'C', 12)}).ok());
    std::unique_ptr<DbfTable> t = Open(OpenMode::kShared);
    for (int i = 0; i < 3; ++i) {
      uint32_t recno;
      ASSERT_TRUE(t->Append(t->BlankRecord(), &recno).ok());
    }
    header_length_ = t->header().header_length;
    record_length_ = t->record_length();
  }

  std::unique_ptr<DbfTable> Open(OpenMode mode) {
    std::unique_ptr<DbfTable> t;
    Status s = DbfTable::Open(path_, mode, false, &t);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return t;
  }

  uint64_t Offset(uint32_t recno) const {
    return header_length_ + uint64_t{recno - 1} * record_length_;
  }

  // The answers of a probe in another process.
  std::string Ask(const std::vector<std::string>& probes) {
    const std::string out = dir_.File("answers" + std::to_string(++asked_));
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
  uint16_t header_length_ = 0, record_length_ = 0;
  int asked_ = 0;
};

// Every lock byte of both schemes, as the table holds them: a record, an append (seen
// from inside it), the whole table, and the open modes.
TEST_F(DbfOtherPrograms, EachLockIsWhereOtherProgramsLook) {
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
      // (On Windows nobody else may even open the file to ask for a lock.)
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

TEST_F(DbfOtherPrograms, AnotherProgramsExclusiveUseIsSeen) {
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

TEST_F(DbfOtherPrograms, AClassicAppendIsNeitherOutrunNorCut) {
  std::unique_ptr<DbfTable> t = Open(OpenMode::kShared);
  const std::string theirs = " classic     ";
  ASSERT_EQ(theirs.size(), record_length_);
  const std::string ready = dir_.File("ready"), release = dir_.File("release");
  const pid_t seat = jtest::StartSeat("dbf_classic_append", {path_, theirs, ready, release});
  ASSERT_TRUE(jtest::WaitForFile(ready));
  // Its record is in the file, not yet counted: ours may not go there, nor cut it.
  const std::string ours = jtest::MakeRecord(*t, {{"NOMBRE", Value::Char("jornel")}});
  uint32_t recno = 0;
  Status s = t->Append(ours, &recno);
  EXPECT_TRUE(s.IsLocked()) << s.ToString();
  EXPECT_EQ(jtest::ReadAll(path_).substr(Offset(4), record_length_), theirs);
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
