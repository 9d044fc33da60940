// Where the grid puts its rows: around the dataset's record after the program moved
// it, at the ends of the order, past the end, on an empty table; and its scroll bar.
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "browse_fixture.h"

namespace {

using jtest::ItemCode;
using jtest::ItemCodes;

// Adds nothing to the base fixture; it only gives the placement tests their own suite name, apart
// from BrowseScrollBar below.
class BrowsePlace : public jtest::BrowseTest {};

TEST_F(BrowsePlace, RowsFollowTheOrderAroundTheDatasetRecord) {
  Open(jtest::Items(100));
  const int cap = grid_.RowCapacity();
  // The expectations are written in terms of cap, the rows that fit, so they hold at any viewport
  // height. Record 4 must be on the first screen for the two cases that seek it while the top row
  // is 1.
  ASSERT_GE(cap, 5);
  // Each case gives a move made from the top and the layout it must leave. With cap 20, "grid to
  // the bottom" shows codes 81 to 100 (first is 101 - 20) with the current row 19. A seek to 98
  // shows only 98, 99 and 100.
  struct Case {
    const char* what;
    std::function<void(xb::Dataset&, TBrowse&)> move;
    int first;  // code of the top row
    int count;  // rows laid out
    int row;    // the current row
    int code;   // the current record's code
  };
  const Case cases[] = {
      {"opening at the top", [](xb::Dataset&, TBrowse&) {}, 1, cap, 0, 1},
      {"grid to the bottom", [](xb::Dataset&, TBrowse& g) { g.GoBottom(); }, 101 - cap, cap, cap - 1, 100},
      {"dataset to the bottom, then Sync", [](xb::Dataset& d, TBrowse& g) { d.GoBottom(); g.Sync(); },
       100, 1, 0, 100},
      {"seek off the screen: top row", [](xb::Dataset& d, TBrowse& g) { d.Seek("000050"); g.Sync(); },
       50, cap, 0, 50},
      {"seek near the end: top row, blank rows below",
       [](xb::Dataset& d, TBrowse& g) { d.Seek("000098"); g.Sync(); }, 98, 3, 0, 98},
      {"seek on the screen: the view stays", [](xb::Dataset& d, TBrowse& g) { d.Seek("000004"); g.Sync(); },
       1, cap, 3, 4},
      {"on the screen, shown as top",
       [](xb::Dataset& d, TBrowse& g) { d.Seek("000004"); g.SetCurrentAsTop(); }, 4, cap, 0, 4},
      {"moved without Sync: the next paint places it",
       [](xb::Dataset& d, TBrowse&) { d.Seek("000060"); }, 60, cap, 0, 60},
  };
  // Every case starts from GoTop, checked by the ASSERT, so its numbers do not depend on where the
  // previous case left the grid.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    grid_.GoTop();
    ASSERT_EQ(Shown().front(), ItemCode(1));
    c.move(ds_, grid_);
    // The record number is taken right after the move, before the rows are read, so the last check
    // can tell whether laying the rows out moved the dataset.
    const uint32_t recno = ds_.RecNo();
    EXPECT_EQ(Shown(), ItemCodes(c.first, c.count));
    EXPECT_EQ(PaintedCurrentRow(), c.row);
    EXPECT_EQ(grid_.CurrentRow(), c.row);
    EXPECT_EQ(Code(), ItemCode(c.code));
    EXPECT_EQ(ds_.RecNo(), recno) << "laying the rows out moved the dataset";
  }
}

TEST_F(BrowsePlace, PastTheEndShowsTheLastRowsWithNoCurrentOne) {
  Open(jtest::Items(100));
  const int cap = grid_.RowCapacity();
  // The key 0002 sorts after every six-digit code up to 000100, so the seek fails and leaves the
  // dataset at end of file before the grid syncs.
  EXPECT_FALSE(ds_.Seek("0002", true));
  ASSERT_TRUE(ds_.Eof());
  grid_.Sync();
  // At end of file the grid shows the last full screen, codes 101 - cap to 100, with no current
  // row and the bar at its maximum.
  EXPECT_EQ(Shown(), ItemCodes(101 - cap, cap));
  EXPECT_EQ(PaintedCurrentRow(), -1);
  EXPECT_EQ(grid_.CurrentRow(), -1);
  EXPECT_TRUE(ds_.Eof()) << "painting must leave the dataset past the end";
  EXPECT_EQ(grid_.verticalScrollBar()->value(), TBrowse::kScrollRange);

  // Up from end of file lands on record 100, already the bottom row cap - 1, so the rows do not
  // scroll.
  grid_.Up();
  EXPECT_FALSE(ds_.Eof());
  EXPECT_EQ(Code(), ItemCode(100));
  EXPECT_EQ(PaintedCurrentRow(), cap - 1);
  EXPECT_EQ(Shown(), ItemCodes(101 - cap, cap));
}

// With 3 records and more rows than that, GoBottom still fills from the top, so record 3 sits on
// row 2. PageUp then stops on record 1 at row 0.
TEST_F(BrowsePlace, FewerRecordsThanRowsFillFromTheTop) {
  Open(jtest::Items(3));
  grid_.GoBottom();
  EXPECT_EQ(Shown(), ItemCodes(1, 3));
  EXPECT_EQ(PaintedCurrentRow(), 2);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(Code(), ItemCode(1));
  EXPECT_EQ(PaintedCurrentRow(), 0);
}

TEST_F(BrowsePlace, AnEmptyTableShowsTheHeaderAndSurvivesEveryInput) {
  Open({});
  EXPECT_TRUE(grid_.Rows().empty());
  EXPECT_EQ(grid_.CurrentRow(), -1);
  EXPECT_FALSE(grid_.CellInfo(0, 0).painted);
  // Each key goes to the empty grid, Ctrl+Home and Ctrl+End included. After these, the clicks and
  // the bar actions, the dataset must still be at end of file with no rows.
  const std::pair<int, Qt::KeyboardModifiers> keys[] = {
      {Qt::Key_Down, Qt::NoModifier},      {Qt::Key_Up, Qt::NoModifier},
      {Qt::Key_PageDown, Qt::NoModifier},  {Qt::Key_PageUp, Qt::NoModifier},
      {Qt::Key_Home, Qt::NoModifier},      {Qt::Key_End, Qt::NoModifier},
      {Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_End, Qt::ControlModifier},
      {Qt::Key_Left, Qt::NoModifier},      {Qt::Key_Right, Qt::NoModifier},
      {Qt::Key_Return, Qt::NoModifier},    {Qt::Key_Insert, Qt::NoModifier},
  };
  for (const auto& [key, mods] : keys) Key(key, mods);
  QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, RowPoint(1));
  QTest::mouseDClick(grid_.viewport(), Qt::LeftButton, {}, RowPoint(0));
  for (int a : {QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderPageStepSub,
                QAbstractSlider::SliderToMaximum}) {
    grid_.verticalScrollBar()->triggerAction(static_cast<QAbstractSlider::SliderAction>(a));
  }
  grid_.verticalScrollBar()->setSliderPosition(500);
  grid_.Refresh();
  EXPECT_TRUE(ds_.Eof());
  EXPECT_TRUE(grid_.Rows().empty());

  // A pixel halfway down the header must differ from the palette's Base color, so a header was
  // drawn. One halfway down the first row's band must be Base, so no row was drawn.
  const QImage shot = grid_.viewport()->grab().toImage();
  const QColor base = grid_.palette().color(QPalette::Active, QPalette::Base);
  EXPECT_NE(shot.pixelColor(40, grid_.HeaderHeight() / 2), base) << "no header painted";
  EXPECT_EQ(shot.pixelColor(40, grid_.HeaderHeight() + grid_.RowHeight() / 2), base);
  EXPECT_FALSE(grid_.verticalScrollBar()->isEnabled());
}

// A closed dataset and a null one must both leave no rows, and keys, RefreshAll and the grab must
// run without data.
TEST_F(BrowsePlace, AClosedOrMissingDatasetShowsTheHeaderOnly) {
  Open(jtest::Items(10));
  ds_.Close();
  EXPECT_TRUE(grid_.Rows().empty());
  Key(Qt::Key_Down);
  grid_.RefreshAll();
  grid_.SetDataset(nullptr);
  Key(Qt::Key_PageDown);
  EXPECT_TRUE(grid_.Rows().empty());
  grid_.viewport()->grab();
}

// ---------------------------------------------------------------- scroll bar

class BrowseScrollBar : public jtest::BrowseTest {
 protected:
  // Returns the bar's value after a forced paint, so each check reads the position for the current
  // record.
  int Bar() {
    grid_.viewport()->grab();  // a paint, which sets the bar
    return grid_.verticalScrollBar()->value();
  }
};

TEST_F(BrowseScrollBar, FollowsTheRelativePosition) {
  Open(jtest::Items(3000));
  EXPECT_EQ(Bar(), 0);
  Key(Qt::Key_End, Qt::ControlModifier);
  // The position is an estimate from the index tree: the last key may read 0.999.
  EXPECT_NEAR(Bar(), TBrowse::kScrollRange, 2);
  // Three seeks at quarter points. The bar must be within 1 of RelativePosition scaled to
  // kScrollRange, and within 60 of the linear share. For example, 750 of 3000 gives a quarter of
  // kScrollRange.
  for (const char* code : {"000750", "001500", "002250"}) {
    ASSERT_TRUE(ds_.Seek(code));
    grid_.Sync();
    const int value = Bar();
    EXPECT_NEAR(value, ds_.RelativePosition() * TBrowse::kScrollRange, 1) << code;
    EXPECT_NEAR(value, std::stoi(code) * TBrowse::kScrollRange / 3000, 60) << code;
  }
  // A step on the bar's arrow moves one record, and the bar then shows the dataset.
  const std::string before = Code();
  grid_.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(std::stoi(Code()), std::stoi(before) + 1);
  EXPECT_NEAR(grid_.verticalScrollBar()->value(), ds_.RelativePosition() * TBrowse::kScrollRange, 1);
  // A page step moves RowCapacity records on from where the single step left the dataset.
  grid_.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(std::stoi(Code()), std::stoi(before) + 1 + grid_.RowCapacity());
}

TEST_F(BrowseScrollBar, DraggingLandsWhereTheSliderIs) {
  Open(jtest::Items(3000));
  const int cap = grid_.RowCapacity();
  QScrollBar* bar = grid_.verticalScrollBar();
  struct Case {
    int position;
    int near_code;
    int row;
  };
  // Near the middle, the record should land about row (cap - 1) / 2. At 0 it should be on the top
  // row, and at the end on the bottom row. A row of -1 skips the row check.
  for (const Case& c : {Case{500, 1500, (cap - 1) / 2}, Case{0, 1, 0}, Case{1000, 3000, cap - 1},
                        Case{250, 750, -1}}) {
    SCOPED_TRACE(c.position);
    // While the slider is held, its value stays where it was put. Only releasing it moves the
    // dataset, to within 3000 / 25 = 120 codes of the matching record.
    bar->setSliderDown(true);
    bar->setSliderPosition(c.position);
    EXPECT_EQ(bar->value(), c.position) << "the slider stays under the hand";
    bar->setSliderDown(false);
    EXPECT_NEAR(std::stoi(Code()), c.near_code, 3000 / 25);
    const int row = PaintedCurrentRow();
    ASSERT_GE(row, 0);
    if (c.row >= 0) {
      EXPECT_NEAR(row, c.row, 1);
    }
    // Wherever it lands, the painted current row must hold the dataset's record.
    EXPECT_EQ(Shown()[static_cast<size_t>(row)], Code());
    EXPECT_NEAR(bar->value(), ds_.RelativePosition() * TBrowse::kScrollRange, 1);
  }
}

}  // namespace
