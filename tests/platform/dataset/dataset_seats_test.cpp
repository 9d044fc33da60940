// Several seats (real processes) on one data directory.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "dataset/reduse.h"
#include "dataset/work_area.h"
#include "diary_fixture.h"
#include "engine/tools.h"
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
  xb::SetReduseQuestion(nullptr);
  xb::SetReduseTiming({});
}

}  // namespace
