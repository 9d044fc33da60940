// Navigation over the diary: seeks, scopes, filters, deleted records and both edges.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "dataset/work_area.h"
#include "diary_fixture.h"
#include "temp_dir.h"

namespace {

using jtest::DiaryRow;

// Each test gets a fresh diary of six entries, with record 4 deleted, in its own temporary folder.
// The members are built in the order declared, so src_ exists before ds_ takes its address. They
// are destroyed in reverse, so ds_ goes first and the folder outlives both.
class DiaryNav : public ::testing::Test {
 protected:
  void SetUp() override {
    // Order by day and time: 2 (no time sorts first), 1, 3, [4 deleted], 5, 6.
    jtest::MakeDiary(dir_.path(), {
                                      {"20261210", "0900", "A1", " "},
                                      {"20261210", "    ", "B2", "R"},
                                      {"20261211", "1000", "A1", "T"},
                                      {"20261211", "1100", "C3", "C", "01", true},
                                      {"20261212", "0800", "B2", " "},
                                      {"20261214", "0930", "A1", "R"},
                                  });
    // An ASSERT in SetUp ends the test before its body runs, and prints the dataset's last status
    // to say why the open failed.
    ASSERT_TRUE(jtest::OpenDiary(&ds_, dir_.path())) << ds_.last_status().ToString();
  }
  jtest::TempDir dir_;
  xb::DataSource src_;
  xb::Dataset ds_{&src_};
};

// RecCount counts all six records, the deleted one included, while every walk skips record 4. An
// empty order name gives natural record order. The tag name is matched without regard to case.
TEST_F(DiaryNav, OpensInFirstTagOrderWithDeletedHidden) {
  EXPECT_EQ(ds_.OrderName(), "FECHA");
  EXPECT_EQ(jtest::VisibleRecnos(&ds_), (std::vector<uint32_t>{2, 1, 3, 5, 6}));
  EXPECT_EQ(ds_.RecCount(), 6u);
  ASSERT_TRUE(ds_.SetOrder(""));
  EXPECT_EQ(jtest::VisibleRecnos(&ds_), (std::vector<uint32_t>{1, 2, 3, 5, 6}));
  ASSERT_TRUE(ds_.SetOrder("controlador"));
  EXPECT_EQ(ds_.OrderName(), "CONTROLADO");
  ASSERT_TRUE(ds_.SetOrder("Evento"));
  // Entries group by EVENTO: the A1 entries are records 1, 3 and 6, then the B2 entries are
  // records 2 and 5. C3 belongs only to deleted record 4, so it never shows.
  EXPECT_EQ(jtest::VisibleRecnos(&ds_), (std::vector<uint32_t>{1, 3, 6, 2, 5}));
}

TEST_F(DiaryNav, Seek) {
  struct Case {
    const char* key;
    bool soft;
    bool found;
    uint32_t recno;  // 0 = Eof
  };
  // A FECHA key is date (8) + time (4) + event (2), 14 characters in all. The last case is cut to
  // "20261214093000", which differs from record 6's "202612140930A1", so the hard seek fails and
  // stays on 6. A soft miss on "202612111100" lands on record 5, because the hidden record 4 is
  // passed over.
  const Case cases[] = {
      {"20261211", false, true, 3},
      {"202612", false, true, 2},          // a prefix of many keys: the first
      {"", false, true, 2},
      {"20261210    B2", false, true, 2},  // the whole key
      {"2026121109", false, false, 6},     // hard: back where it was
      {"20261213", false, false, 6},
      {"20261213", true, false, 6},        // soft: the next greater key
      {"202612111100", true, false, 5},    // only a deleted record has it
      {"20261215", true, false, 0},        // past the end
      {"19990101", true, false, 2},        // before the first
      {"2026121409300000000", false, false, 6},  // longer than the key: cut
  };
  for (const Case& c : cases) {
    // Starting each case on record 6 shows that a hard miss leaves the position where it was.
    ds_.GoBottom();  // start on record 6
    bool found = ds_.Seek(c.key, c.soft);
    // The trace is set after Seek but still labels every expectation below it.
    SCOPED_TRACE(std::string("key '") + c.key + (c.soft ? "' soft" : "' hard"));
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(ds_.Found(), c.found);
    if (c.recno == 0) {
      EXPECT_TRUE(ds_.Eof());
    } else {
      EXPECT_FALSE(ds_.Eof());
      EXPECT_EQ(ds_.RecNo(), c.recno);
    }
  }
}

// FOUND() tells the last seek until the dataset moves another way.
TEST_F(DiaryNav, FoundLastsUntilTheNextMove) {
  const std::pair<const char*, std::function<void(xb::Dataset&)>> moves[] = {
      {"GoTop", [](xb::Dataset& d) { d.GoTop(); }},
      {"GoBottom", [](xb::Dataset& d) { d.GoBottom(); }},
      {"Skip", [](xb::Dataset& d) { d.Skip(1); }},
      {"GoTo", [](xb::Dataset& d) { d.GoTo(1); }},
  };
  for (const auto& [name, move] : moves) {
    SCOPED_TRACE(name);
    // Refresh keeps the found flag, so only the listed moves are shown to clear it.
    ASSERT_TRUE(ds_.Seek("20261211"));
    ds_.Refresh();
    EXPECT_TRUE(ds_.Found());
    move(ds_);
    EXPECT_FALSE(ds_.Found());
  }
  // Closing the dataset clears the found flag as well.
  ds_.Close();
  EXPECT_FALSE(ds_.Found());
}

// Skip returns how many records it actually crossed. Reaching Eof puts the dataset on record 7
// (RecCount + 1), whose fields read as blank. From the top (2), Skip(3) goes 2→1→3→5, and Skip(10)
// then crosses only record 6.
TEST_F(DiaryNav, EdgesOfTheOrder) {
  ds_.GoTop();
  EXPECT_FALSE(ds_.Bof());
  EXPECT_EQ(ds_.Skip(-1), 0);
  EXPECT_TRUE(ds_.Bof());
  EXPECT_EQ(ds_.RecNo(), 2u);  // stays on the first record
  EXPECT_EQ(ds_.Skip(1), 1);
  EXPECT_FALSE(ds_.Bof());
  ds_.GoBottom();
  EXPECT_EQ(ds_.RecNo(), 6u);
  EXPECT_EQ(ds_.Skip(1), 0);
  EXPECT_TRUE(ds_.Eof());
  EXPECT_EQ(ds_.RecNo(), 7u);  // the phantom record past the end
  EXPECT_EQ(jtest::Str(&ds_, "EVENTO"), "  ");
  EXPECT_EQ(ds_.Skip(-1), -1);
  EXPECT_EQ(ds_.RecNo(), 6u);
  ds_.GoTop();
  EXPECT_EQ(ds_.Skip(3), 3);
  EXPECT_EQ(ds_.RecNo(), 5u);  // over the deleted record 4
  EXPECT_EQ(ds_.Skip(10), 1);
  EXPECT_TRUE(ds_.Eof());
}

TEST_F(DiaryNav, FilterKeepsPendingAndMovedEntries) {
  // A record passes when its ESTADO is contained in ' T'. Of the live records, 1 (" "), 3 ("T")
  // and 5 (" ") pass, while 2 and 6 ("R") do not.
  ASSERT_TRUE(ds_.SetFilter("Estado$' T'"));
  EXPECT_EQ(ds_.Filter(), "Estado$' T'");
  // In FECHA order record 2 comes first but fails the filter, so the dataset lands on record 1.
  EXPECT_EQ(ds_.RecNo(), 1u);  // goes to the first that passes
  EXPECT_EQ(jtest::VisibleRecnos(&ds_), (std::vector<uint32_t>{1, 3, 5}));
  ds_.GoBottom();
  EXPECT_EQ(ds_.RecNo(), 5u);
  EXPECT_FALSE(ds_.Seek("20261214", true));  // its only entry is done: hidden
  EXPECT_TRUE(ds_.Eof());
  EXPECT_FALSE(ds_.SetFilter("Estado$$"));
  EXPECT_EQ(ds_.Filter(), "Estado$' T'");  // a bad filter leaves the old one
  ds_.ClearFilter();
  EXPECT_EQ(ds_.Filter(), "");
  EXPECT_EQ(jtest::VisibleRecnos(&ds_).size(), 5u);
}

TEST_F(DiaryNav, Scopes) {
  // Both ends of the scope are inclusive key prefixes. Records 3 and 5 fall in range, and deleted
  // record 4 lies between them. Setting the scope moves to its first record.
  ds_.SetScope("20261211", "20261212");
  EXPECT_EQ(ds_.RecNo(), 3u);
  EXPECT_EQ(jtest::VisibleRecnos(&ds_), (std::vector<uint32_t>{3, 5}));
  ds_.GoBottom();
  EXPECT_EQ(ds_.RecNo(), 5u);
  ds_.Skip(1);
  EXPECT_TRUE(ds_.Eof());
  ds_.GoTop();
  ds_.Skip(-1);
  EXPECT_TRUE(ds_.Bof());
  EXPECT_EQ(ds_.RecNo(), 3u);
  EXPECT_FALSE(ds_.Seek("20261214"));  // outside the scope
  // A scope that no key falls in leaves the dataset at Bof and Eof at once.
  ds_.SetScope("20261213", "20261213");
  EXPECT_TRUE(ds_.Eof());
  EXPECT_TRUE(ds_.Bof());
  ds_.SetScope("20261210", "20261210");
  EXPECT_EQ(jtest::VisibleRecnos(&ds_), (std::vector<uint32_t>{2, 1}));
  ds_.ClearScope();
  EXPECT_EQ(jtest::VisibleRecnos(&ds_).size(), 5u);
}

// The scope holds records 3, 5 and 6, and the filter drops 6, so GoBottom rests on 5. RestoreState
// must bring back the order, filter, scope and that position together.
TEST_F(DiaryNav, SaveAndRestoreState) {
  ASSERT_TRUE(ds_.SetFilter("Estado$' T'"));
  ds_.SetScope("20261211", "20261214");
  ds_.GoBottom();
  const auto st = ds_.SaveState();
  ASSERT_TRUE(ds_.SetOrder("Evento"));
  ds_.ClearScope();
  ds_.ClearFilter();
  ds_.GoTop();
  ds_.RestoreState(st);
  EXPECT_EQ(ds_.OrderName(), "FECHA");
  EXPECT_EQ(ds_.Filter(), "Estado$' T'");
  EXPECT_TRUE(ds_.HasScope());
  EXPECT_EQ(ds_.RecNo(), 5u);
  EXPECT_EQ(jtest::VisibleRecnos(&ds_), (std::vector<uint32_t>{3, 5}));
}

TEST_F(DiaryNav, WorkAreasAndAliases) {
  EXPECT_TRUE(xb::ISALIAS("jornel"));
  EXPECT_TRUE(xb::ISALIAS("JORNEL"));
  // The same table opened a second time gets a work area of its own. The alias is checked again
  // only after both datasets are closed.
  xb::Dataset second(&src_);
  ASSERT_TRUE(jtest::OpenDiary(&second, dir_.path()));  // one table in two areas
  EXPECT_NE(second.area(), ds_.area());
  second.Close();
  ds_.Close();
  EXPECT_FALSE(xb::ISALIAS("jornel"));
}

TEST_F(DiaryNav, ProcessNameClosesTogether) {
  xb::Dataset other(&src_);
  ASSERT_TRUE(jtest::OpenDiary(&other, dir_.path()));
  xb::Dataset own(&src_);
  own.process = "OTRO";
  ASSERT_TRUE(jtest::OpenDiary(&own, dir_.path()));
  // Neither ds_ nor other set a process name, yet both close with "general". own, named "OTRO",
  // stays open.
  src_.CloseProcess("general");
  EXPECT_FALSE(ds_.active());
  EXPECT_FALSE(other.active());
  EXPECT_TRUE(own.active());
}

TEST_F(DiaryNav, DateTagSeeksWithDates) {
  // A holiday-style table keyed on a date field.
  std::vector<xb::FieldDef> f = {{"FECHA", 'D', 8, 0}, {"NOMBRE", 'C', 40, 0}};
  // LayoutFields fills in each field's offset. FECHA then starts at byte 1, after the
  // deletion-flag byte, which is what rec.replace(1, 8, …) relies on.
  xb::LayoutFields(&f);
  const std::string dat = dir_.File("Fiestas.dat");
  ASSERT_TRUE(xb::DbfTable::Create(dat, f).ok());
  {
    // The inner block opens the table exclusively, so its scope closes it before the dataset opens
    // the same file.
    std::unique_ptr<xb::DbfTable> t;
    ASSERT_TRUE(xb::DbfTable::Open(dat, xb::OpenMode::kExclusive, false, &t).ok());
    for (const char* d : {"20261225", "20261208", "        "}) {
      std::string rec = t->BlankRecord();
      rec.replace(1, 8, d);
      uint32_t n;
      ASSERT_TRUE(t->Append(rec, &n).ok());
    }
    ASSERT_TRUE(xb::CdxFile::Create(dir_.File("Fiestas.ind"), t.get(), {{"Fecha", "Fecha"}}).ok());
  }
  xb::Dataset h(&src_);
  h.table = dat;
  // The index was created as Fiestas.ind, yet the upper-case name must still find it.
  h.on_open = [&](xb::Dataset& d) { return d.AddIndex(dir_.File("FIESTAS.IND")); };
  ASSERT_TRUE(h.Open());
  // The blank date (record 3) sorts ahead of 20261208 (record 2) and 20261225 (record 1).
  EXPECT_EQ(jtest::VisibleRecnos(&h), (std::vector<uint32_t>{3, 2, 1}));  // blank date first
  EXPECT_TRUE(h.Seek(xb::Value::Date(xb::JdnFromYmd(2026, 12, 25))));
  EXPECT_EQ(h.RecNo(), 1u);
  // No entry has 9 December, so the soft seek lands on the next greater date, 25 December, which
  // is record 1.
  EXPECT_FALSE(h.Seek(xb::Value::Date(xb::JdnFromYmd(2026, 12, 9)), true));
  EXPECT_EQ(h.RecNo(), 1u);
}

}  // namespace
