// Cursor placement on a small index built from a table: prefix and exact seeks,
// seeks past the end, the edges of the order, and relative positions.
#include <gtest/gtest.h>

#include "cdx_test_util.h"
#include "engine/cdx_file.h"
#include "engine/value.h"
#include "temp_dir.h"

namespace xb {
namespace {

// The fixture table has five rows with a repeated name (Bravo in 1 and 4), a repeated amount (20
// in 1 and 5), a repeated date (1 and 5) and a blank date in row 3. The index has one tag per
// field and is opened exclusively.
class CdxSeekTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::vector<Value>> rows = {
        {Value::Char("Bravo"), Value::Num(20), Value::Date(JdnFromYmd(2024, 5, 17))},   // 1
        {Value::Char("Alpha"), Value::Num(10), Value::Date(JdnFromYmd(2024, 5, 13))},   // 2
        {Value::Char("Charlie"), Value::Num(30), Value::Date(0)},                       // 3
        {Value::Char("Bravo"), Value::Num(-5), Value::Date(JdnFromYmd(1999, 12, 31))},  // 4
        {Value::Char("Baker"), Value::Num(20), Value::Date(JdnFromYmd(2024, 5, 17))},   // 5
    };
    table_ = cdxtest::MakeTable(dir_.File("t.dbf"),
                                {cdxtest::Field("NAME", 'C', 10), cdxtest::Field("AMOUNT", 'N', 7, 2),
                                 cdxtest::Field("DAY", 'D', 8)},
                                rows);
    ASSERT_TRUE(table_);
    Status s = CdxFile::Create(dir_.File("t.ind"), table_.get(),
                               {{"name", "NAME"}, {"amount", "AMOUNT"}, {"day", "DAY"}});
    ASSERT_TRUE(s.ok()) << s.ToString();
    s = CdxFile::Open(dir_.File("t.ind"), OpenMode::kExclusive, false, &table_->fields(), &index_);
    ASSERT_TRUE(s.ok()) << s.ToString();
  }

  jtest::TempDir dir_;
  std::unique_ptr<DbfTable> table_;
  std::unique_ptr<CdxFile> index_;
};

TEST_F(CdxSeekTest, PrefixAndExactSeeks) {
  struct Case {
    const char* tag;
    Value value;
    bool found;
    uint32_t recno;  // where the cursor lands; 0 = eof
  };
  // When a value is absent, the cursor lands on the next greater entry. AMOUNT 25 falls between 20
  // and 30, so it lands on record 3. A date of 2024-05-14 lands on 2024-05-17, whose lowest record
  // is 1.
  const Case cases[] = {
      {"NAME", Value::Char("B"), true, 5},             // first of Baker, Bravo, Bravo
      {"NAME", Value::Char("Bravo"), true, 1},         // duplicates: lowest record first
      {"NAME", Value::Char("Bravo     "), true, 1},    // the whole key, blanks included
      {"NAME", Value::Char("Bravo      xyz"), true, 1},  // longer than the key: cut
      {"NAME", Value::Char("Bz"), false, 3},           // not there: the next greater
      {"NAME", Value::Char("A"), true, 2},
      {"NAME", Value::Char("0"), false, 2},            // before everything
      {"NAME", Value::Char("Zulu"), false, 0},         // past the end
      {"NAME", Value::Char(""), true, 2},              // empty prefix: the first entry
      {"AMOUNT", Value::Num(20), true, 1},
      {"AMOUNT", Value::Num(-5), true, 4},
      {"AMOUNT", Value::Num(25), false, 3},
      {"AMOUNT", Value::Num(-100), false, 4},
      {"AMOUNT", Value::Num(31), false, 0},
      {"DAY", Value::Date(JdnFromYmd(2024, 5, 17)), true, 1},
      {"DAY", Value::Date(0), true, 3},                // the blank date sorts first
      {"DAY", Value::Char("20240513"), true, 2},       // dates typed as text
      {"DAY", Value::Date(JdnFromYmd(2024, 5, 14)), false, 1},
      {"DAY", Value::Date(JdnFromYmd(2030, 1, 1)), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.value.ToDisplay());
    CdxTag* tag = index_->FindTag(c.tag);
    ASSERT_NE(tag, nullptr);
    TagCursor cur(tag);
    // found starts as the opposite of the expected value, so Seek must set it either way.
    bool found = !c.found;
    ASSERT_TRUE(cur.Seek(tag->SearchKey(c.value), &found).ok());
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(cur.eof(), c.recno == 0);
    if (c.recno != 0) {
      EXPECT_TRUE(cur.valid());
      EXPECT_EQ(cur.recno(), c.recno);
    } else {
      EXPECT_FALSE(cur.valid());
      // Past the end the cursor stays on the last entry; one step back is that entry.
      ASSERT_TRUE(cur.Prev().ok());
      EXPECT_TRUE(cur.valid());
      // A separate cursor's Last gives the record to compare with.
      TagCursor last(tag);
      ASSERT_TRUE(last.Last().ok());
      EXPECT_EQ(cur.recno(), last.recno());
    }
  }
}

TEST_F(CdxSeekTest, SeekEntryFindsTheEntryOrTheNextOne) {
  CdxTag* tag = index_->FindTag("name");
  TagCursor c(tag);
  std::string bravo = "Bravo";
  bravo.resize(10, ' ');
  struct Case {
    std::string key;
    uint32_t recno;
    uint32_t lands_on;  // 0 = eof
  };
  // The NAME order is Alpha 2, Baker 5, Bravo 1, Bravo 4, Charlie 3. Bravo with record 2 falls
  // between records 1 and 4, so it lands on 4. Bravo with record 5 is past both Bravo entries and
  // lands on Charlie. The unpadded "Bravo" with record 0 comes before every Bravo entry.
  const Case cases[] = {
      {bravo, 4, 4}, {bravo, 1, 1}, {bravo, 2, 4}, {bravo, 5, 3}, {"Bravo", 0, 1}, {"Zed", 1, 0},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(c.SeekEntry(k.key, k.recno).ok());
    EXPECT_EQ(c.eof(), k.lands_on == 0) << k.key << " " << k.recno;
    if (k.lands_on != 0) {
      EXPECT_EQ(c.recno(), k.lands_on) << k.key << " " << k.recno;
    }
  }
}

// In NAME order, the first entry is record 2 (Alpha) and the last is record 3 (Charlie).
TEST_F(CdxSeekTest, EdgesOfTheOrder) {
  CdxTag* tag = index_->FindTag("NAME");
  TagCursor c(tag);
  ASSERT_TRUE(c.First().ok());
  EXPECT_EQ(c.recno(), 2u);
  ASSERT_TRUE(c.Prev().ok());
  EXPECT_TRUE(c.bof());
  EXPECT_EQ(c.recno(), 2u);  // stays on the first entry
  ASSERT_TRUE(c.Prev().ok());
  EXPECT_TRUE(c.bof());
  ASSERT_TRUE(c.Next().ok());
  EXPECT_FALSE(c.bof());
  EXPECT_EQ(c.recno(), 2u);  // back onto it, not past it
  ASSERT_TRUE(c.Next().ok());
  EXPECT_EQ(c.recno(), 5u);

  ASSERT_TRUE(c.Last().ok());
  EXPECT_EQ(c.recno(), 3u);
  ASSERT_TRUE(c.Next().ok());
  EXPECT_TRUE(c.eof());
  EXPECT_FALSE(c.valid());
  // After stepping past the end, the cursor still holds the last entry's key.
  EXPECT_EQ(c.key().substr(0, 7), "Charlie");
  ASSERT_TRUE(c.Next().ok());
  EXPECT_TRUE(c.eof());
  ASSERT_TRUE(c.Prev().ok());
  EXPECT_TRUE(c.valid());
  EXPECT_EQ(c.recno(), 3u);

  // A copy moves on its own.
  TagCursor copy = c;
  ASSERT_TRUE(copy.Prev().ok());
  // From Charlie, one step back is the second Bravo, record 4.
  EXPECT_EQ(copy.recno(), 4u);
  EXPECT_EQ(c.recno(), 3u);
}

TEST_F(CdxSeekTest, EmptyTag) {
  auto empty = cdxtest::MakeTable(dir_.File("e.dbf"), {cdxtest::Field("NAME", 'C', 10)}, {});
  ASSERT_TRUE(CdxFile::Create(dir_.File("e.ind"), empty.get(), {{"NAME", "NAME"}}).ok());
  std::unique_ptr<CdxFile> idx;
  ASSERT_TRUE(CdxFile::Open(dir_.File("e.ind"), OpenMode::kShared, true, &empty->fields(), &idx).ok());
  TagCursor c(idx->tag(0));
  for (int op = 0; op < 4; ++op) {
    bool found = true;
    // op selects First, Last, Seek and GoRelative in turn. Each must leave an empty tag's cursor
    // invalid with both eof and bof set.
    Status s = op == 0 ? c.First() : op == 1 ? c.Last() : op == 2 ? c.Seek("A", &found) : c.GoRelative(0.5);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_FALSE(c.valid());
    EXPECT_TRUE(c.eof());
    EXPECT_TRUE(c.bof());
    if (op == 2) {
      EXPECT_FALSE(found);
    }
    // Stepping on an empty tag succeeds and finds nothing.
    EXPECT_TRUE(c.Next().ok());
    EXPECT_TRUE(c.Prev().ok());
    EXPECT_FALSE(c.valid());
  }
  double pos = -1;
  ASSERT_TRUE(c.RelativePosition(&pos).ok());
  EXPECT_EQ(pos, 0);
}

TEST(CdxRelativeTest, PositionsFollowTheOrderOnADeepTree) {
  jtest::TempDir dir;
  std::vector<std::vector<Value>> rows;
  for (int i = 0; i < 3000; ++i) {
    char name[32];
    // 7919 shares no factor with 3000, so (i * 7919) % 3000 visits every number from 0 to 2999
    // exactly once. The table holds each name once, in scrambled order.
    std::snprintf(name, sizeof name, "K%05d", (i * 7919) % 3000);
    rows.push_back({Value::Char(name)});
  }
  auto table = cdxtest::MakeTable(dir.File("r.dbf"), {cdxtest::Field("NAME", 'C', 60)}, rows);
  ASSERT_TRUE(CdxFile::Create(dir.File("r.ind"), table.get(), {{"NAME", "NAME"}}).ok());
  std::unique_ptr<CdxFile> idx;
  ASSERT_TRUE(CdxFile::Open(dir.File("r.ind"), OpenMode::kShared, true, &table->fields(), &idx).ok());
  TagCursor c(idx->tag(0));
  ASSERT_TRUE(c.GoRelative(0).ok());
  EXPECT_EQ(c.key().substr(0, 6), "K00000");
  ASSERT_TRUE(c.GoRelative(1).ok());
  EXPECT_EQ(c.key().substr(0, 6), "K02999");
  double last_pos = -1;
  for (double p : {0.1, 0.25, 0.5, 0.75, 0.9}) {
    ASSERT_TRUE(c.GoRelative(p).ok());
    const int n = std::stoi(c.key().substr(1, 5));
    // A position p should land near entry p × 3000. For p = 0.5 the key number must lie between
    // 1350 and 1650.
    EXPECT_NEAR(n / 3000.0, p, 0.05) << p;
    double back = -1;
    ASSERT_TRUE(c.RelativePosition(&back).ok());
    EXPECT_NEAR(back, p, 0.05);
    EXPECT_GT(back, last_pos);
    last_pos = back;
    TagCursor again(idx->tag(0));
    ASSERT_TRUE(again.GoRelative(back).ok());
    // A fresh cursor sent to the reported position lands on the same key, so GoRelative and
    // RelativePosition agree with each other.
    EXPECT_EQ(again.key(), c.key());
  }
}

}  // namespace
}  // namespace xb
