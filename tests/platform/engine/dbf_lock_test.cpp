// Several opens of one table, in this process and in seats (other processes): open
// modes, record locks and appends.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "dbf_test_util.h"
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

}  // namespace
}  // namespace xb
