// Writing through datasets: only changed fields, reuse of deleted records, locks that
// time out, and the reporter that the message dialogs plug into.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "dataset/lock_policy.h"
#include "diary_fixture.h"
#include "engine/tools.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Each test starts from records 1 to 3, dated 10, 11 and 12 December 2026 in that Fecha order. The
// table is opened twice over one data source, so a_ and b_ act as two seats on the same files.
class DiaryWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    jtest::MakeDiary(dir_.path(), {
                                      {"20261210", "0900", "A1"},
                                      {"20261211", "1000", "B2"},
                                      {"20261212", "1100", "C3"},
                                  });
    // The record-lock test relies on this policy to make a refused Update keep retrying for at
    // least 150ms before it gives up.
    src_.lock_policy = {200ms, 50ms};
    ASSERT_TRUE(jtest::OpenDiary(&a_, dir_.path()));
    ASSERT_TRUE(jtest::OpenDiary(&b_, dir_.path()));
    // Only the event kinds are kept, in order, so tests can check which conflicts Update reported
    // and how many.
    xb::SetDataReporter([this](xb::DataEvent e, const std::string&, const xb::Status&) {
      events_.push_back(e);
    });
  }
  // The reporter lambda captures this, so it must be cleared before the fixture is destroyed.
  void TearDown() override { xb::SetDataReporter(nullptr); }

  void ExpectIndexClean() {
    std::vector<std::string> problems;
    ASSERT_TRUE(xb::CheckIndex(a_.dbf(), a_.indexes()[0].get(), &problems).ok());
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty vector. Only the first index file attached to a_ is checked.
    EXPECT_TRUE(problems.empty()) << problems.front();
  }

  jtest::TempDir dir_;
  xb::DataSource src_;
  // These are declared after src_, so they are destroyed before the data source they point to.
  xb::Dataset a_{&src_};
  xb::Dataset b_{&src_};
  std::vector<xb::DataEvent> events_;
};

TEST_F(DiaryWrite, TwoSeatsChangingDifferentFieldsBothSurvive) {
  ASSERT_TRUE(a_.Seek("20261211"));
  ASSERT_TRUE(b_.Seek("20261211"));
  a_.Edit();
  b_.Edit();
  a_.FieldPut("PROTOCOLO", xb::Value::Char("S"));
  b_.FieldPut("ESTADO", xb::Value::Char("R"));
  // Update writes only the fields each seat changed, so b_ does not put back the PROTOCOLO it read
  // before a_ wrote.
  ASSERT_TRUE(a_.Update());
  ASSERT_TRUE(b_.Update());
  // Refresh rereads the record, so a_ sees the write b_ made.
  a_.Refresh();
  EXPECT_EQ(jtest::Str(&a_, "PROTOCOLO"), "S");
  EXPECT_EQ(jtest::Str(&a_, "ESTADO"), "R");
  EXPECT_TRUE(events_.empty());
}

TEST_F(DiaryWrite, KeyChangeMovesTheRecordInEveryTag) {
  ASSERT_TRUE(a_.Seek("20261210"));
  a_.Edit();
  a_.FieldPut("FECHA", xb::Value::Date(xb::JdnFromYmd(2026, 12, 31)));
  a_.FieldPut("CONTROLA", xb::Value::Char("09"));
  ASSERT_TRUE(a_.Update());
  EXPECT_EQ(a_.RecNo(), 1u);  // the dataset stays on the record
  // The Fecha key of record 1 now starts with 20261231, which sorts after records 2 and 3.
  EXPECT_EQ(jtest::VisibleRecnos(&a_), (std::vector<uint32_t>{2, 3, 1}));
  ASSERT_TRUE(b_.SetOrder("Controlador"));
  // The Controlador key is Controla+Dtos(Fecha)+Hora, so it now begins 09 then 20261231. b_ finds
  // it through the shared index file.
  EXPECT_TRUE(b_.Seek("0920261231"));
  ExpectIndexClean();
}

TEST_F(DiaryWrite, DeleteBlanksAndTheNextAdditionReusesTheRecord) {
  ASSERT_TRUE(a_.Seek("20261211"));
  ASSERT_TRUE(a_.Delete());
  EXPECT_EQ(a_.RecNo(), 3u);  // moved to the next entry
  EXPECT_EQ(jtest::VisibleRecnos(&b_), (std::vector<uint32_t>{1, 3}));
  a_.AddNew();
  a_.FieldPut("FECHA", xb::Value::Date(xb::JdnFromYmd(2026, 12, 20)));
  a_.FieldPut("EVENTO", xb::Value::Char("D4"));
  ASSERT_TRUE(a_.Update());
  // With reuse on, the blanked record 2 is filled instead of a fourth record being appended.
  EXPECT_EQ(a_.RecNo(), 2u);  // took the deleted record's place
  EXPECT_EQ(a_.RecCount(), 3u);
  EXPECT_EQ(jtest::Str(&a_, "EVENTO"), "D4");
  EXPECT_EQ(jtest::Str(&a_, "HORA"), "    ");  // blanked by the delete, not left over
  ExpectIndexClean();
}

TEST_F(DiaryWrite, DeletingTheLastEntryLeavesTheCursorPastTheEnd) {
  a_.GoBottom();
  ASSERT_TRUE(a_.Delete());
  EXPECT_TRUE(a_.Eof());
  // Skipping back from past the end lands on the last remaining entry in Fecha order.
  a_.Skip(-1);
  EXPECT_EQ(a_.RecNo(), 2u);
}

TEST_F(DiaryWrite, WithoutReuseDeletedRecordsAreOnlyFlagged) {
  a_.reuse_deleted = false;
  ASSERT_TRUE(a_.Seek("20261210"));
  ASSERT_TRUE(a_.Delete());
  a_.AddNew();
  a_.FieldPut("EVENTO", xb::Value::Char("Z9"));
  ASSERT_TRUE(a_.Update());
  // The new record is appended after the three original records instead of reusing record 1.
  EXPECT_EQ(a_.RecNo(), 4u);
  EXPECT_EQ(a_.RecCount(), 4u);
  a_.GoTo(1);
  EXPECT_TRUE(a_.Deleted());
  EXPECT_EQ(jtest::Str(&a_, "EVENTO"), "A1");  // values kept
  ExpectIndexClean();
}

TEST_F(DiaryWrite, LockedRecordTimesOutAndNothingIsWritten) {
  // b_ locks record 2 directly on its table, outside the dataset, so a_ cannot write that record.
  ASSERT_TRUE(b_.dbf()->LockRecord(2).ok());
  ASSERT_TRUE(a_.Seek("20261211"));
  a_.Edit();
  a_.FieldPut("ESTADO", xb::Value::Char("C"));
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(a_.Update());
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 150ms);  // it did retry
  EXPECT_TRUE(a_.last_status().IsLocked());
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0], xb::DataEvent::kRecordLocked);
  ASSERT_TRUE(b_.dbf()->UnlockRecord(2).ok());
  a_.Refresh();
  // ESTADO still holds the blank default that MakeDiary gave it, and the failed Update has also
  // left edit mode.
  EXPECT_EQ(jtest::Str(&a_, "ESTADO"), " ");
  EXPECT_FALSE(a_.Editing());
}

TEST_F(DiaryWrite, LockedIndexRefusesAnAppendWithNothingAdded) {
  ASSERT_TRUE(b_.indexes()[0]->BeginUpdate().ok());
  a_.AddNew();
  a_.FieldPut("EVENTO", xb::Value::Char("Q1"));
  EXPECT_FALSE(a_.Update());
  ASSERT_TRUE(b_.indexes()[0]->EndUpdate().ok());
  // The unchanged count shows the append was refused before any record reached the table.
  EXPECT_EQ(a_.RecCount(), 3u);
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_[0], xb::DataEvent::kIndexLocked);
  ExpectIndexClean();
}

// While another seat holds the index, a change that moves no key still goes through
// (the record lock covers it); one that moves a key waits, then writes nothing.
TEST_F(DiaryWrite, LockedIndexHoldsBackOnlyChangesThatMoveAKey) {
  ASSERT_TRUE(b_.indexes()[0]->BeginUpdate().ok());
  ASSERT_TRUE(a_.Seek("20261211"));
  a_.Edit();
  // ESTADO is in no tag expression, so no key moves and the index lock held by b_ does not stop
  // the write.
  a_.FieldPut("ESTADO", xb::Value::Char("R"));
  EXPECT_TRUE(a_.Update()) << a_.last_status().ToString();
  EXPECT_TRUE(events_.empty());
  a_.Edit();
  // HORA is part of all three tag keys, so this change must update the index and runs into the
  // lock held by b_.
  a_.FieldPut("HORA", xb::Value::Char("2300"));
  EXPECT_FALSE(a_.Update());
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0], xb::DataEvent::kIndexLocked);
  ASSERT_TRUE(b_.indexes()[0]->EndUpdate().ok());
  ASSERT_TRUE(a_.Seek("20261211"));
  EXPECT_EQ(jtest::Str(&a_, "ESTADO"), "R");
  EXPECT_EQ(jtest::Str(&a_, "HORA"), "1000");
  ExpectIndexClean();
}

TEST_F(DiaryWrite, UpdateAfterMovingAwayIsAbandoned) {
  ASSERT_TRUE(a_.Seek("20261211"));
  a_.Edit();
  a_.FieldPut("ESTADO", xb::Value::Char("R"));
  // The edit belongs to record 2 but the cursor is now on record 1, so Update refuses to write.
  a_.GoTop();
  EXPECT_FALSE(a_.Update());
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0], xb::DataEvent::kRecordMoved);
  ASSERT_TRUE(a_.Seek("20261211"));
  EXPECT_EQ(jtest::Str(&a_, "ESTADO"), " ");
}

TEST_F(DiaryWrite, NumberTooWideIsRefusedNotTruncated) {
  ASSERT_TRUE(a_.Seek("20261211"));
  a_.Edit();
  // NUMERO is numeric, width 4, with no decimals, and 12345 needs five digits.
  a_.FieldPut("NUMERO", xb::Value::Num(12345));
  EXPECT_FALSE(a_.Update());
  a_.Refresh();
  EXPECT_EQ(a_.FieldGet("NUMERO").num, 0);
}

TEST_F(DiaryWrite, HooksAndCalculatedFields) {
  // Stored HHMM, shown HH:MM.
  a_.SetGetHook("HORA", [](const xb::Value& v) {
    return xb::Value::Char(v.str.substr(0, 2) + ":" + v.str.substr(2, 2));
  });
  a_.SetSetHook("HORA", [](const xb::Value& v) {
    std::string s = v.str;
    s.erase(std::remove(s.begin(), s.end(), ':'), s.end());
    return xb::Value::Char(s);
  });
  // The calculated field reads FECHA through the dataset on each call. The test expects the
  // characters from position 6 of its display form to be the day, 11.
  a_.AddCalculatedField("DIA", [](xb::Dataset& d) { return xb::Value::Char(d.FieldGet("FECHA").ToDisplay().substr(6)); });
  ASSERT_TRUE(a_.Seek("20261211"));
  EXPECT_EQ(a_.DisplayValue("HORA").str, "10:00");
  EXPECT_EQ(a_.FieldGet("HORA").str, "1000");  // reading a field gives the raw value
  EXPECT_EQ(a_.FieldGet("DIA").str, "11");
  a_.Edit();
  // The edit buffer is read through the get hook. The set hook then turns 07:45 back into the
  // stored 0745.
  EXPECT_EQ(a_.BufferGet("HORA").str, "10:00");
  a_.FieldPut("HORA", xb::Value::Char("07:45"));
  ASSERT_TRUE(a_.Update());
  EXPECT_EQ(a_.FieldGet("HORA").str, "0745");
}

TEST_F(DiaryWrite, ReindexReopensSharedAndKeepsThePlace) {
  // Reindex needs the table to itself, so the other seat is closed first.
  b_.Close();
  ASSERT_TRUE(a_.Seek("20261211"));
  uint64_t last_done = 0, total = 0;
  ASSERT_TRUE(a_.Reindex([&](uint64_t done, uint64_t all) {
    // Calls with a zero total are ignored, so last_done and total end up holding the final report.
    if (all) { last_done = done; total = all; }
  })) << a_.last_status().ToString();
  EXPECT_EQ(a_.RecNo(), 2u);
  EXPECT_GT(total, 0u);
  EXPECT_EQ(last_done, total);
  ASSERT_TRUE(jtest::OpenDiary(&b_, dir_.path()));  // shared again
  ExpectIndexClean();
}

TEST_F(DiaryWrite, ReindexFailsWhileAnotherOpenHoldsTheTable) {
  ASSERT_TRUE(a_.Seek("20261211"));
  // b_ still holds the table open, so the exclusive reopen that Reindex needs fails.
  EXPECT_FALSE(a_.Reindex());
  EXPECT_TRUE(a_.active());  // reopened shared all the same
  EXPECT_EQ(a_.RecNo(), 2u);
}

}  // namespace
