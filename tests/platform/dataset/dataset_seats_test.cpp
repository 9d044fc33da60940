// Several seats (real processes) on one data directory.
#ifndef _WIN32
#include <signal.h>
#endif
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "dataset/reduse.h"
#include "dataset/work_area.h"
#include "diary_fixture.h"
#include "engine/tools.h"
#include "port/file.h"
#include "port/path.h"
#include "seat.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

bool WaitFor(const std::string& path, std::chrono::milliseconds limit = 20s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (access(path.c_str(), F_OK) != 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// set_field DIR KEY FIELD VALUE: edits one field of the entry found by KEY once the
// file DIR/go exists.
JTEST_SEAT(set_field) {
  xb::DataSource src;
  xb::Dataset ds(&src);
  if (!jtest::OpenDiary(&ds, args[0]) || !ds.Seek(args[1])) return 2;
  ds.Edit();
  ds.FieldPut(args[2], xb::Value::Char(args[3]));
  if (!WaitFor(args[0] + "/go")) return 3;
  return ds.Update() ? 0 : 1;
}

// append DIR N CODE: appends N entries for event CODE.
JTEST_SEAT(append) {
  xb::DataSource src;
  xb::Dataset ds(&src);
  if (!jtest::OpenDiary(&ds, args[0])) return 2;
  if (!WaitFor(args[0] + "/go")) return 3;
  const int n = std::stoi(args[1]);
  for (int i = 0; i < n; ++i) {
    ds.AddNew();
    ds.FieldPut("FECHA", xb::Value::Date(xb::JdnFromYmd(2026, 1 + i % 12, 1 + i % 28)));
    ds.FieldPut("HORA", xb::Value::Char(std::to_string(1000 + i % 9000)));
    ds.FieldPut("EVENTO", xb::Value::Char(args[2]));
    if (!ds.Update()) return 1;
  }
  return 0;
}

// hold_record DIR RECNO: locks a record until DIR/release exists.
JTEST_SEAT(hold_record) {
  xb::DataSource src;
  xb::Dataset ds(&src);
  if (!jtest::OpenDiary(&ds, args[0])) return 2;
  if (!ds.dbf()->LockRecord(std::stoul(args[1])).ok()) return 1;
  Touch(args[0] + "/held");
  return WaitFor(args[0] + "/release") ? 0 : 3;
}

// hold_open DIR shared|exclusive: keeps the diary open until DIR/release exists.
JTEST_SEAT(hold_open) {
  xb::DataSource src;
  xb::Dataset ds(&src);
  ds.mode = args[1] == "exclusive" ? xb::OpenMode::kExclusive : xb::OpenMode::kShared;
  if (!jtest::OpenDiary(&ds, args[0])) return 1;
  Touch(args[0] + "/held");
  return WaitFor(args[0] + "/release") ? 0 : 3;
}

// flip DIR: rewrites fields far apart in the entry of 2026-12-11 (TRABAJO, ESTADO,
// NUMERO) to agreeing values, over and over, until killed; DIR/started once it has.
JTEST_SEAT(flip) {
  xb::DataSource src;
  xb::Dataset ds(&src);
  if (!jtest::OpenDiary(&ds, args[0]) || !ds.Seek("20261211")) return 2;
  for (int n = 0;; ++n) {
    const std::string v(1, static_cast<char>('A' + n % 26));
    ds.Edit();
    ds.FieldPut("TRABAJO", xb::Value::Char(v + v));
    ds.FieldPut("ESTADO", xb::Value::Char(v));
    ds.FieldPut("NUMERO", xb::Value::Num(n % 26));
    if (!ds.Update()) return 1;
    if (n == 0) Touch(args[0] + "/started");
  }
}

// die_mid_update DIR record|append|mark: starts an update of the diary through the
// engine as a dataset would, names its record, and dies (as if killed) after writing
// the record but before any entry moves (or, for "mark", before writing anything).
JTEST_SEAT(die_mid_update) {
  std::unique_ptr<xb::DbfTable> t;
  std::unique_ptr<xb::CdxFile> cdx;
  const std::string dir = args[0];
  if (!xb::DbfTable::Open(dir + "/Jornel.dat", xb::OpenMode::kShared, false, &t).ok()) return 2;
  if (!xb::CdxFile::Open(dir + "/Jornel.ind", xb::OpenMode::kShared, false, &t->fields(), &cdx)
           .ok()) {
    return 2;
  }
  if (!cdx->BeginUpdate().ok()) return 3;
  const xb::FieldDef& fecha = t->fields()[0];
  std::string date;
  if (!xb::EncodeField(fecha, xb::Value::Date(xb::JdnFromYmd(2027, 1, 1)), &date).ok()) return 4;
  std::string old_rec, rec;
  if (args[1] == "append") {
    uint32_t recno = 0;
    rec = t->BlankRecord();
    rec.replace(fecha.offset, fecha.width, date);
    if (!cdx->MarkRecord(t->record_count() + 1).ok() || !t->Append(rec, &recno).ok()) return 5;
  } else {
    if (!t->LockRecord(2).ok() || !cdx->MarkRecord(2).ok()) return 5;
    if (args[1] == "record") {
      if (!t->ReadRecord(2, &old_rec).ok()) return 6;
      rec = old_rec;
      rec.replace(fecha.offset, fecha.width, date);
      if (!t->WriteChanges(2, old_rec, rec).ok()) return 6;
    }
  }
  _exit(0);
}

// Entry n of a sequence whose dates jump about the year, so that entries land all over
// each tag and sooner or later one of them splits a page.
bool AppendNth(xb::Dataset* ds, int n) {
  ds->AddNew();
  ds->FieldPut("FECHA", xb::Value::Date(xb::JdnFromYmd(2026, 1, 1) + (n * 37) % 365));
  ds->FieldPut("HORA", xb::Value::Char(std::to_string(1000 + n)));
  ds->FieldPut("EVENTO", xb::Value::Char("K" + std::to_string(n % 7)));
  ds->FieldPut("CONTROLA", xb::Value::Char(std::to_string(10 + n % 13)));
  return ds->Update();
}

// append_dying DIR N KILL_AT: appends entry N, the process ending (as if killed) right
// before the KILL_AT-th write of the index ("torn": halfway through its journal).
JTEST_SEAT(append_dying) {
#ifdef _WIN32
  _putenv_s("JORNEL_INDEX_KILL_AT", args[2].c_str());
#else
  setenv("JORNEL_INDEX_KILL_AT", args[2].c_str(), 1);
#endif
  xb::DataSource src;
  xb::Dataset ds(&src);
  if (!jtest::OpenDiary(&ds, args[0])) return 2;
  return AppendNth(&ds, std::stoi(args[1])) ? 0 : 1;
}

void CopyFolder(const std::string& from, const std::string& to) {
  for (const char* name : {"Jornel.dat", "Jornel.ind"}) {
    ASSERT_TRUE(jtest::CopyFile(from + "/" + name, to + "/" + name));
  }
}

uint64_t SizeOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return static_cast<uint64_t>(in.tellg());
}

// Whether a seat writes the index through a view of it (stores that a kill may cut
// anywhere, so that every update goes through the journal) rather than with writes.
bool StoredThroughView(const std::string& path) {
  std::unique_ptr<xb::port::File> f;
  if (!xb::port::File::Open(path, xb::port::Access::kReadWrite, &f).ok()) return false;
  const uint64_t size = SizeOf(path);
  return f->MapShared(size, size, true).ok() && f->writable_view() != nullptr;
}

// A seat killed at any write of an update leaves the index as it was or as the update
// meant it: the next seat, opening the diary or just reading it, finishes an update
// that split pages from its journal (or drops a journal cut short) and mends the
// record's entries; the check is clean without a rebuild, and every entry written
// before is still found through every tag. Tried on an append that only adds an entry
// to a leaf of each tag (written with writes, each page stands alone and no journal is
// needed; stored through the view, it is journalled too) and on one that splits.
TEST(KilledSeat, UpdateIsWholeAfterAKillAtAnyWrite) {
  jtest::TempDir base, before_plain, before_split;
  jtest::MakeDiary(base.path(), {{"20260105", "0900", "A1"}, {"20260605", "0900", "B2"}});
  int splitting = -1;
  // Each append opens and closes the diary, because Windows refuses to read the
  // bytes an open seat keeps locked, and the folder is copied between appends.
  const auto append = [&](int n) {
    xb::DataSource src;
    xb::Dataset ds(&src);
    return jtest::OpenDiary(&ds, base.path()) && AppendNth(&ds, n);
  };
  CopyFolder(base.path(), before_plain.path());
  ASSERT_TRUE(append(0));
  // The file grows only when an update takes a new page, which only a split does.
  for (int n = 1; n < 400 && splitting < 0; ++n) {
    CopyFolder(base.path(), before_split.path());
    const uint64_t size = SizeOf(base.File("Jornel.ind"));
    ASSERT_TRUE(append(n));
    if (SizeOf(base.File("Jornel.ind")) > size) splitting = n;
  }
  ASSERT_GT(splitting, 0) << "no append split a page";
  const bool stored = StoredThroughView(base.File("Jornel.ind"));

  for (const bool split : {false, true}) {
    const std::string& before = split ? before_split.path() : before_plain.path();
    const int entry = split ? splitting : 0;
    const uint32_t earlier = split ? static_cast<uint32_t>(splitting + 2) : 2u;
    uint64_t replayed = 0, mended = 0;
    bool torn_journal_dropped = false, finished = false;
    std::vector<std::string> points = {"torn"};
    for (int k = 1; k <= 60; ++k) points.push_back(std::to_string(k));
    for (const std::string& point : points) {
      if (point == "torn" && !split && !stored) continue;  // no journal to cut short
      // Mended by the next open, by a seat that had the diary open already, or by an
      // open that writes with writes (as over a network share, or on Windows).
      for (const char* mender : {"at open", "by a reader", "at open, without a view"}) {
        const bool by_reading = std::string(mender) == "by a reader";
        const bool no_view = std::string(mender) == "at open, without a view";
        SCOPED_TRACE(std::string(split ? "split" : "plain append") + ", killed at write " + point +
                     ", mended " + mender);
        jtest::TempDir dir;
        CopyFolder(before, dir.path());
        xb::DataSource src;
        xb::Dataset ds(&src);
        if (by_reading) ASSERT_TRUE(jtest::OpenDiary(&ds, dir.path()));
        const int code = jtest::WaitSeat(
            jtest::StartSeat("append_dying", {dir.path(), std::to_string(entry), point}));
        if (code == 0) {
          finished = true;  // past the update's last write: nothing more to try
          break;
        }
        ASSERT_EQ(code, 137);
        if (by_reading) {
          ds.Seek("2026");
        } else {
          xb::port::File::DisableMappingForTesting(no_view);
          const bool opened = jtest::OpenDiary(&ds, dir.path());
          xb::port::File::DisableMappingForTesting(false);
          ASSERT_TRUE(opened) << ds.last_status().ToString();
        }
        xb::CdxFile* index = ds.indexes()[0].get();
        replayed += index->journals_replayed();
        mended += index->records_repaired();
        if (point == "torn") torn_journal_dropped = index->journals_replayed() == 0;
        EXPECT_EQ(index->change_counter() % 2, 0u);
        std::vector<std::string> problems;
        ASSERT_TRUE(xb::CheckIndex(ds.dbf(), index, &problems).ok());
        EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
        // Every entry through every tag, the one being appended at most once.
        const uint32_t records = ds.RecCount();
        EXPECT_GE(records, earlier);
        for (const char* tag : {"Fecha", "Controlador", "Evento"}) {
          ASSERT_TRUE(ds.SetOrder(tag));
          EXPECT_EQ(jtest::VisibleRecnos(&ds).size(), records) << tag;
        }
        // And the next write goes through.
        ASSERT_TRUE(AppendNth(&ds, 1000));
        ASSERT_TRUE(xb::CheckIndex(ds.dbf(), index, &problems).ok());
        EXPECT_TRUE(problems.empty()) << problems.front();
      }
      if (finished) break;
    }
    SCOPED_TRACE(split ? "split" : "plain append");
    EXPECT_TRUE(finished) << "the update still had writes to make after 60";
    EXPECT_GT(mended, 0u);
    EXPECT_EQ(replayed > 0, split || stored) << "journals replayed: " << replayed;
    if (split || stored) {
      EXPECT_TRUE(torn_journal_dropped) << "a journal cut short was replayed";
    }
  }
}

class Seats : public ::testing::Test {
 protected:
  void SetUp() override {
    jtest::MakeDiary(dir_.path(), {{"20261210", "0900", "A1"}, {"20261211", "1000", "B2"}});
  }
  jtest::TempDir dir_;
};

TEST_F(Seats, TwoSeatsChangeDifferentFieldsOfOneRecord) {
  pid_t p1 = jtest::StartSeat("set_field", {dir_.path(), "20261211", "PROTOCOLO", "S"});
  pid_t p2 = jtest::StartSeat("set_field", {dir_.path(), "20261211", "ESTADO", "R"});
  std::this_thread::sleep_for(200ms);  // let both load the record before either writes
  Touch(dir_.File("go"));
  EXPECT_EQ(jtest::WaitSeat(p1), 0);
  EXPECT_EQ(jtest::WaitSeat(p2), 0);
  xb::DataSource src;
  xb::Dataset ds(&src);
  ASSERT_TRUE(jtest::OpenDiary(&ds, dir_.path()));
  ASSERT_TRUE(ds.Seek("20261211"));
  EXPECT_EQ(jtest::Str(&ds, "PROTOCOLO"), "S");
  EXPECT_EQ(jtest::Str(&ds, "ESTADO"), "R");
}

// A record changes in one write: whether a seat dies in the middle of its update or
// another seat reads it without a lock meanwhile, it is seen old or new, never mixed.
TEST_F(Seats, KilledWriterNeverLeavesOrShowsAHalfChangedRecord) {
#ifdef _WIN32
  GTEST_SKIP() << "the writer is killed with SIGKILL, which Windows does not have";
#else
  std::unique_ptr<xb::DbfTable> t;
  ASSERT_TRUE(xb::DbfTable::Open(dir_.File("Jornel.dat"), xb::OpenMode::kShared, true, &t).ok());
  const auto& f = t->fields();
  auto field = [&](const std::string& rec, const char* name) {
    const xb::FieldDef& d = f[static_cast<size_t>(t->FieldIndex(name))];
    return rec.substr(d.offset, d.width);
  };
  auto whole = [&](const std::string& rec) {
    const std::string e = field(rec, "ESTADO"), w = field(rec, "TRABAJO");
    if (e == " ") return w == "  ";  // not yet written
    const double n = xb::DecodeField(f[static_cast<size_t>(t->FieldIndex("NUMERO"))],
                                     field(rec, "NUMERO")).num;
    return w == e + e && static_cast<int>(n) == e[0] - 'A';
  };
  std::mt19937 rng(14);
  std::string rec;
  for (int round = 0; round < 30; ++round) {
    xb::port::RemoveFile(dir_.File("started"));
    pid_t seat = jtest::StartSeat("flip", {dir_.path()});
    ASSERT_TRUE(WaitFor(dir_.File("started")));
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::microseconds(std::uniform_int_distribution<>(0, 20000)(rng));
    while (std::chrono::steady_clock::now() < until) {
      ASSERT_TRUE(t->ReadRecord(2, &rec).ok());
      ASSERT_TRUE(whole(rec)) << "seen while written: " << rec;
    }
    kill(seat, SIGKILL);
    EXPECT_EQ(jtest::WaitSeat(seat), -1);
    ASSERT_TRUE(t->ReadRecord(2, &rec).ok());
    ASSERT_TRUE(whole(rec)) << "left by a killed seat: " << rec;
  }
#endif
}

// A seat that dies in the middle of an update leaves the counter odd with its record
// beside it; the next seat that opens the diary, or writes to it, mends that record's
// entries, and the index checks clean without a rebuild.
TEST_F(Seats, UpdateInterruptedByADeadSeatIsMendedByTheNext) {
  struct Case {
    const char* what;
    bool heal_by_write;  // mended by another seat's write rather than by opening
    bool stale;          // the check finds the entries stale before they are mended
    bool exclusive = false;  // mended by a seat that opens the diary exclusively
  };
  for (const Case& c : {Case{"record", false, true}, Case{"record", true, true},
                        Case{"append", false, true}, Case{"mark", true, false},
                        Case{"record", false, true, true}}) {
    SCOPED_TRACE(std::string(c.what) + (c.heal_by_write ? " mended by a write" : " mended at open") +
                 (c.exclusive ? " (exclusive)" : ""));
    jtest::TempDir dir;
    jtest::MakeDiary(dir.path(), {{"20261210", "0900", "A1"}, {"20261211", "1000", "B2"}});
    xb::DataSource src;
    auto ds = std::make_unique<xb::Dataset>(&src);
    if (c.exclusive) ds->mode = xb::OpenMode::kExclusive;
    if (c.heal_by_write) {
      ASSERT_TRUE(jtest::OpenDiary(ds.get(), dir.path()));
    }
    ASSERT_EQ(jtest::WaitSeat(jtest::StartSeat("die_mid_update", {dir.path(), c.what})), 0);
    {
      std::unique_ptr<xb::DbfTable> t;
      std::unique_ptr<xb::CdxFile> cdx;
      ASSERT_TRUE(xb::DbfTable::Open(dir.File("Jornel.dat"), xb::OpenMode::kShared, true, &t).ok());
      ASSERT_TRUE(xb::CdxFile::Open(dir.File("Jornel.ind"), xb::OpenMode::kShared, true,
                                    &t->fields(), &cdx).ok());
      std::vector<std::string> problems;
      ASSERT_TRUE(xb::CheckIndex(t.get(), cdx.get(), &problems).ok());
      EXPECT_EQ(!problems.empty(), c.stale);
    }
    if (c.heal_by_write) {
      ASSERT_TRUE(ds->Seek("20261210"));
      ds->Edit();
      ds->FieldPut("HORA", xb::Value::Char("0800"));
      ASSERT_TRUE(ds->Update());
    } else {
      ASSERT_TRUE(jtest::OpenDiary(ds.get(), dir.path()));
    }
    EXPECT_EQ(ds->indexes()[0]->records_repaired(), 1u);
    std::vector<std::string> problems;
    ASSERT_TRUE(xb::CheckIndex(ds->dbf(), ds->indexes()[0].get(), &problems).ok());
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(ds->Seek("20270101"), c.stale);
    EXPECT_EQ(ds->indexes()[0]->change_counter() % 2, 0u);
  }
}

TEST_F(Seats, FourSeatsAppendAThousandEach) {
  std::vector<pid_t> seats;
  for (const char* code : {"K1", "K2", "K3", "K4"}) {
    seats.push_back(jtest::StartSeat("append", {dir_.path(), "1000", code}));
  }
  Touch(dir_.File("go"));
  for (pid_t p : seats) EXPECT_EQ(jtest::WaitSeat(p), 0);
  xb::DataSource src;
  xb::Dataset ds(&src);
  ASSERT_TRUE(jtest::OpenDiary(&ds, dir_.path()));
  EXPECT_EQ(ds.RecCount(), 4002u);
  ASSERT_TRUE(ds.SetOrder("Evento"));
  for (const char* code : {"K1", "K2", "K3", "K4"}) {
    int n = 0;
    for (ds.Seek(code); !ds.Eof() && jtest::Str(&ds, "EVENTO") == code; ds.Skip()) ++n;
    EXPECT_EQ(n, 1000) << code;
  }
  std::vector<std::string> problems;
  ASSERT_TRUE(xb::CheckIndex(ds.dbf(), ds.indexes()[0].get(), &problems).ok());
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
}

TEST_F(Seats, RecordLockedByAnotherSeatMakesUpdateFail) {
  pid_t holder = jtest::StartSeat("hold_record", {dir_.path(), "2"});
  ASSERT_TRUE(WaitFor(dir_.File("held")));
  xb::DataSource src;
  src.lock_policy = {300ms, 100ms};
  xb::Dataset ds(&src);
  ASSERT_TRUE(jtest::OpenDiary(&ds, dir_.path()));
  ASSERT_TRUE(ds.Seek("20261211"));
  ds.Edit();
  ds.FieldPut("ESTADO", xb::Value::Char("C"));
  EXPECT_FALSE(ds.Update());
  EXPECT_TRUE(ds.last_status().IsLocked());
  Touch(dir_.File("release"));
  EXPECT_EQ(jtest::WaitSeat(holder), 0);
  ds.Refresh();
  EXPECT_EQ(jtest::Str(&ds, "ESTADO"), " ");
  ds.Edit();  // free now: the same change goes through
  ds.FieldPut("ESTADO", xb::Value::Char("C"));
  EXPECT_TRUE(ds.Update());
}

TEST_F(Seats, ExclusiveAndSharedOpensExcludeEachOther) {
  struct Case {
    const char* held;
    xb::OpenMode wanted;
    bool opens;
  };
  const Case cases[] = {
      {"shared", xb::OpenMode::kShared, true},
      {"shared", xb::OpenMode::kExclusive, false},
      {"exclusive", xb::OpenMode::kShared, false},
      {"exclusive", xb::OpenMode::kExclusive, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("held ") + c.held);
    xb::port::RemoveFile(dir_.File("held"));
    xb::port::RemoveFile(dir_.File("release"));
    pid_t holder = jtest::StartSeat("hold_open", {dir_.path(), c.held});
    ASSERT_TRUE(WaitFor(dir_.File("held")));
    xb::DataSource src;
    xb::Dataset ds(&src);
    ds.mode = c.wanted;
    EXPECT_EQ(jtest::OpenDiary(&ds, dir_.path()), c.opens);
    if (!c.opens) {
      EXPECT_TRUE(ds.last_status().IsInUse()) << ds.last_status().ToString();
    }
    ds.Close();
    Touch(dir_.File("release"));
    EXPECT_EQ(jtest::WaitSeat(holder), 0);
  }
}

TEST_F(Seats, ReduseAsksAfterFiveTriesAndRetriesOnRequest) {
  pid_t holder = jtest::StartSeat("hold_open", {dir_.path(), "shared"});
  ASSERT_TRUE(WaitFor(dir_.File("held")));
  xb::SetReduseTiming({5, 10ms});
  std::vector<std::string> asked;
  xb::SetReduseQuestion([&](const std::string& msg) {
    asked.push_back(msg);
    if (asked.size() == 2) Touch(dir_.File("release"));
    if (asked.size() == 2) jtest::WaitSeat(holder);
    return asked.size() < 3;
  });
  xb::DataSource src;
  xb::Dataset ds(&src);
  EXPECT_TRUE(xb::REDUSE(&ds, dir_.File("jornel.dat"), "MIALIAS", true));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "Se necesita un uso en exclusiva del fichero " +
                          xb::port::UpperAscii(dir_.File("jornel.dat")) +
                          "\ny está siendo utilizado por algún otro usuario.");
  EXPECT_TRUE(xb::ISALIAS("mialias"));
  ds.Close();

  // Cancel gives up.
  xb::port::RemoveFile(dir_.File("held"));
  xb::port::RemoveFile(dir_.File("release"));
  holder = jtest::StartSeat("hold_open", {dir_.path(), "exclusive"});
  ASSERT_TRUE(WaitFor(dir_.File("held")));
  asked.clear();
  xb::SetReduseQuestion([&](const std::string& msg) {
    asked.push_back(msg);
    return false;
  });
  EXPECT_FALSE(xb::REDUSE(&ds, dir_.File("jornel.dat"), "OTRO", false));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("en modo exlusivo por algún otro usuario."), std::string::npos);
  Touch(dir_.File("release"));
  EXPECT_EQ(jtest::WaitSeat(holder), 0);

  // A damaged table is not in use: no tries, no question that would say it is.
  {
    std::ifstream in(xb::port::ResolveCase(dir_.File("jornel.dat")), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 30u);
    bytes.resize(bytes.size() - 30);
    std::ofstream(dir_.File("roto.dat"), std::ios::binary) << bytes;
  }
  asked.clear();
  xb::SetReduseTiming({5, 200ms});
  const auto start = std::chrono::steady_clock::now();
  xb::Dataset roto(&src);
  EXPECT_FALSE(xb::REDUSE(&roto, dir_.File("roto.dat"), "ROTO", false));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 600ms);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(roto.last_status().IsCorruption()) << roto.last_status().ToString();
  xb::SetReduseQuestion(nullptr);
  xb::SetReduseTiming({});
}

}  // namespace
