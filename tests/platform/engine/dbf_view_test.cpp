// Records are read through a shared view of the table where the system offers one:
// what another open or another seat writes must show at once, records appended past
// the view must be read right, and everything must hold as well when views are
// refused (network folders), where records are read with system calls.
#include <gtest/gtest.h>


#include <set>

#include "dbf_test_util.h"
#include "engine/dbf_table.h"
#include "port/file.h"
#include "seat.h"
#include "temp_dir.h"

namespace xb {
namespace {

using jtest::Field;
using jtest::FieldValue;

// Refuses views to every file opened while it lives (in this process only).
class NoViews {
 public:
  explicit NoViews(bool on) : on_(on) { port::File::DisableMappingForTesting(on_); }
  ~NoViews() { port::File::DisableMappingForTesting(false); }

 private:
  bool on_;
};

// Wide records, so that a few hundred of them outgrow any view made at open.
constexpr uint16_t kTextWidth = 4000;

class DbfViewTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    path_ = dir_.File("Ancho.dat");
    ASSERT_TRUE(DbfTable::Create(path_, {Field("NOMBRE", 'C', 12), Field("TEXTO", 'C', kTextWidth)})
                    .ok());
    auto t = Open();
    for (int i = 0; i < 3; ++i) Append(t.get(), "base" + std::to_string(i), 'b');
  }
  bool views() const { return GetParam(); }

  std::unique_ptr<DbfTable> Open() {
    std::unique_ptr<DbfTable> t;
    Status s = DbfTable::Open(path_, OpenMode::kShared, false, &t);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return t;
  }
  uint32_t Append(DbfTable* t, const std::string& name, char fill) {
    uint32_t recno = 0;
    Status s = t->Append(jtest::MakeRecord(*t, {{"NOMBRE", Value::Char(name)},
                                                {"TEXTO", Value::Char(std::string(kTextWidth, fill))}}),
                         &recno);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return recno;
  }
  static std::string Name(const DbfTable& t, const std::string& rec) {
    std::string s = FieldValue(t, rec, "NOMBRE").str;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  jtest::TempDir dir_;
  std::string path_;
};

TEST_P(DbfViewTest, WritesOfAnotherOpenShowAtOnceAndAppendsPastTheView) {
  NoViews no_views(!views());
  auto reader = Open();
  auto writer = Open();
  const port::File* file = reader->file();
  EXPECT_EQ(file->view() != nullptr, views());
  const uint64_t view_at_open = file->view_length();

  std::string rec;
  std::string bytes;
  ASSERT_TRUE(EncodeField(writer->fields()[0], Value::Char("changed"), &bytes).ok());
  ASSERT_TRUE(writer->WriteField(2, 0, bytes).ok());
  ASSERT_TRUE(writer->SetDeleted(3, true).ok());
  ASSERT_TRUE(reader->ReadRecord(2, &rec).ok());
  EXPECT_EQ(Name(*reader, rec), "changed");
  ASSERT_TRUE(reader->ReadRecord(3, &rec).ok());
  EXPECT_EQ(rec[0], '*');

  // 700 records of 4 KB: far past the room the view was made with.
  for (int i = 0; i < 700; ++i) Append(writer.get(), "n" + std::to_string(i), 'a' + i % 26);
  for (uint32_t r : {4u, 5u, 300u, 702u, 703u}) {
    SCOPED_TRACE(r);
    ASSERT_TRUE(reader->ReadRecord(r, &rec).ok());
    EXPECT_EQ(Name(*reader, rec), "n" + std::to_string(r - 4));
    EXPECT_EQ(FieldValue(*reader, rec, "TEXTO").str, std::string(kTextWidth, 'a' + (r - 4) % 26));
  }
  EXPECT_TRUE(reader->ReadRecord(704, &rec).IsNotFound());
  if (views()) {
    EXPECT_GT(file->view_length(), view_at_open) << "the view was made again";
  }

  // The reader's own appends land past the view too and read back at once.
  const uint32_t mine = Append(reader.get(), "mine", 'm');
  ASSERT_TRUE(writer->ReadRecord(mine, &rec).ok());
  EXPECT_EQ(Name(*writer, rec), "mine");
  ASSERT_TRUE(reader->ReadRecord(mine, &rec).ok());
  EXPECT_EQ(Name(*reader, rec), "mine");
}

TEST_P(DbfViewTest, RecordsAnotherSeatAppendsAreReadAsTheyCome) {
  NoViews no_views(!views());
  auto reader = Open();
  const int kCount = 300;  // 1.2 MB: past the view's room
  const std::string start = dir_.File("start");
  const pid_t seat =
      jtest::StartSeat("dbf_append_many", {path_, "s", std::to_string(kCount), start});
  ASSERT_GT(seat, 0);
  jtest::Touch(start);
  std::string rec;
  int code = -1;
  bool done = false;
  while (!done) {
    done = jtest::SeatEnded(seat, &code);
    ASSERT_TRUE(reader->RefreshCount().ok());
    const uint32_t last = reader->record_count();
    // A record is counted only once written: never a blank or torn one. (The count
    // itself may be caught half rewritten, as by any read: then there is nothing to
    // check this time round.)
    if (last <= 3 || !reader->ReadRecord(last, &rec).ok()) continue;
    EXPECT_EQ(Name(*reader, rec), "s-" + std::to_string(last - 4)) << last;
  }
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(reader->RefreshCount().ok());
  ASSERT_EQ(reader->record_count(), 3u + kCount);
  std::set<std::string> names;
  for (uint32_t r = 4; r <= reader->record_count(); ++r) {
    ASSERT_TRUE(reader->ReadRecord(r, &rec).ok());
    names.insert(Name(*reader, rec));
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kCount));
}

// The size must be looked at after the header: an open racing another seat's append
// once took a sound table for one cut short.
TEST_P(DbfViewTest, OpensNeverFailWhileAnotherSeatAppends) {
  NoViews no_views(!views());
  const std::string start = dir_.File("start");
  const pid_t seat = jtest::StartSeat("dbf_append_many", {path_, "o", "1500", start});
  ASSERT_GT(seat, 0);
  jtest::Touch(start);
  int code = -1;
  int opens = 0;
  while (!jtest::SeatEnded(seat, &code)) {
    std::unique_ptr<DbfTable> t;
    Status s = DbfTable::Open(path_, OpenMode::kShared, true, &t);
    ASSERT_TRUE(s.ok()) << "open " << opens << ": " << s.ToString();
    ++opens;
  }
  EXPECT_EQ(code, 0);
  EXPECT_GT(opens, 0);
}

INSTANTIATE_TEST_SUITE_P(Reads, DbfViewTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& p) {
                           return p.param ? "ThroughTheView" : "WithoutViews";
                         });

}  // namespace
}  // namespace xb
