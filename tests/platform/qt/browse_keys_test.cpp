// Keys, mouse and wheel move the dataset, and the current row stays in view.
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <random>

#include "browse_fixture.h"

namespace {

using jtest::ItemCode;

// Helpers for the key and mouse tests. Top() parses the code on the first laid-out row.
class BrowseKeys : public jtest::BrowseTest {
 protected:
  struct Press {
    int key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
  };
  // The code on the top row.
  int Top() { return std::stoi(Shown().front()); }
};

// Each case starts from GoTop, and its expectations are derived from the row capacity. With cap =
// 8, ctrl+end leaves code 100 on row 7 with code 93 on top. Down then PageDown moves from code 2
// on row 1 to code 10, still on row 1, with code 9 on top.
TEST_F(BrowseKeys, KeysMoveTheDatasetAndScrollTheView) {
  Open(jtest::Items(100));
  const int cap = grid_.RowCapacity();
  ASSERT_GE(cap, 5);
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  struct Case {
    const char* what;
    std::vector<Press> keys;
    int code;  // current record
    int row;   // its row
    int top;   // code on the top row
  };
  // cap - 1 Down presses from row 0 land on the bottom row without scrolling.
  const std::vector<Press> down_to_bottom_row(static_cast<size_t>(cap - 1), Press{Qt::Key_Down});
  std::vector<Press> one_past = down_to_bottom_row;
  one_past.push_back({Qt::Key_Down});
  const Case cases[] = {
      {"nothing", {}, 1, 0, 1},
      {"down", {{Qt::Key_Down}}, 2, 1, 1},
      {"up at the top stays", {{Qt::Key_Up}}, 1, 0, 1},
      {"down to the bottom row", down_to_bottom_row, cap, cap - 1, 1},
      {"down past the bottom row scrolls by one", one_past, cap + 1, cap - 1, 2},
      {"page down keeps the row", {{Qt::Key_Down}, {Qt::Key_PageDown}}, cap + 2, 1, cap + 1},
      {"page up back", {{Qt::Key_Down}, {Qt::Key_PageDown}, {Qt::Key_PageUp}}, 2, 1, 1},
      {"page up near the top goes to the first", {{Qt::Key_Down}, {Qt::Key_Down}, {Qt::Key_PageUp}}, 1, 0, 1},
      {"ctrl+end", {{Qt::Key_End, ctrl}}, 100, cap - 1, 101 - cap},
      {"ctrl+end, down stays on the last", {{Qt::Key_End, ctrl}, {Qt::Key_Down}}, 100, cap - 1, 101 - cap},
      {"ctrl+end, page down stays", {{Qt::Key_End, ctrl}, {Qt::Key_PageDown}}, 100, cap - 1, 101 - cap},
      {"ctrl+end, page up", {{Qt::Key_End, ctrl}, {Qt::Key_PageUp}}, 100 - cap, cap - 1, 101 - 2 * cap},
      {"ctrl+end, ctrl+home", {{Qt::Key_End, ctrl}, {Qt::Key_Home, ctrl}}, 1, 0, 1},
      {"ctrl+end, ctrl+page up", {{Qt::Key_End, ctrl}, {Qt::Key_PageUp, ctrl}}, 1, 0, 1},
      {"ctrl+page down", {{Qt::Key_PageDown, ctrl}}, 100, cap - 1, 101 - cap},
      {"end: the bottom row", {{Qt::Key_Down}, {Qt::Key_End}}, cap, cap - 1, 1},
      {"home: the top row", {{Qt::Key_PageDown}, {Qt::Key_Down}, {Qt::Key_Home}}, cap + 1, 0, cap + 1},
      {"page down near the end: the last on the bottom row",
       std::vector<Press>(static_cast<size_t>(100 / cap + 1), Press{Qt::Key_PageDown}), 100, cap - 1, 101 - cap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    grid_.GoTop();
    for (const Press& p : c.keys) {
      Key(p.key, p.mods);
      // Laying the rows out after each key makes the next key act on a screen as it stands after a
      // repaint.
      Shown();  // each key's screen is painted before the next key comes
    }
    EXPECT_EQ(Code(), ItemCode(c.code));
    EXPECT_FALSE(ds_.Eof());
    EXPECT_EQ(PaintedCurrentRow(), c.row);
    EXPECT_EQ(Top(), c.top);
    // Whatever the keys, the screen stays full.
    EXPECT_EQ(static_cast<int>(Shown().size()), cap);
  }
}

// With cap = 8 the top is code 92. PageDown lands on code 100, and the view shifts so that code 93
// is on top and no row is left empty below the last record.
TEST_F(BrowseKeys, APageDownThatEndsOnTheLastRecordKeepsTheScreenFull) {
  Open(jtest::Items(100));
  const int cap = grid_.RowCapacity();
  ASSERT_TRUE(ds_.Seek(ItemCode(100 - cap)));
  grid_.SetCurrentAsTop();
  EXPECT_EQ(Top(), 100 - cap);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(Code(), ItemCode(100));
  EXPECT_EQ(PaintedCurrentRow(), cap - 1);
  EXPECT_EQ(Top(), 101 - cap);
}

// Many random keys and clicks: after each, the screen is full, in order, and shows the
// dataset's record as its one current row; the record is where a plain count says.
TEST_F(BrowseKeys, TheCurrentRowStaysInView) {
  const int n = 60;
  Open(jtest::Items(n));
  const int cap = grid_.RowCapacity();
  // The fixed seed makes the 600 steps the same on every run. at is a plain model of where the
  // dataset must be.
  std::mt19937 rng(7);
  int at = 1;  // the code the dataset should be on
  for (int step = 0; step < 600; ++step) {
    const std::vector<std::string> before = Shown();
    const int top = std::stoi(before.front());
    const int bottom = std::stoi(before.back());
    switch (rng() % 9) {
      case 0: Key(Qt::Key_Down); at = std::min(n, at + 1); break;
      case 1: Key(Qt::Key_Up); at = std::max(1, at - 1); break;
      case 2: Key(Qt::Key_PageDown); at = std::min(n, at + cap); break;
      case 3: Key(Qt::Key_PageUp); at = std::max(1, at - cap); break;
      // Home and End move within the screen, to the codes read from its top and bottom rows before
      // the key.
      case 4: Key(Qt::Key_Home); at = top; break;
      case 5: Key(Qt::Key_End); at = bottom; break;
      case 6: {
        const bool home = rng() % 2;
        Key(home ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
        at = home ? 1 : n;
        break;
      }
      case 7: {
        // A row is picked only among the shown rows. The codes are consecutive, so the model's
        // code is the top code plus the row.
        const int row = static_cast<int>(rng() % static_cast<unsigned>(before.size()));
        QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, RowPoint(row));
        at = top + row;
        break;
      }
      case 8: {
        // A notch of 120 is sent with a positive y for up. The model expects three records per
        // notch, clamped to 1..n.
        QWheelEvent wheel(QPointF(20, 60), grid_.viewport()->mapToGlobal(QPointF(20, 60)), QPoint(),
                          QPoint(0, rng() % 2 ? 120 : -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        const bool up = wheel.angleDelta().y() > 0;
        QApplication::sendEvent(grid_.viewport(), &wheel);
        at = up ? std::max(1, at - 3) : std::min(n, at + 3);
        break;
      }
    }
    // ASSERT stops at the first mismatch, and the message carries the step index.
    ASSERT_EQ(Code(), ItemCode(at)) << "step " << step;
    const std::vector<TBrowseRow> rows = grid_.Rows();
    ASSERT_EQ(static_cast<int>(rows.size()), cap) << "step " << step;
    int current = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      // Adding the bools counts the rows marked current. The check below requires exactly one.
      current += rows[i].current;
      if (rows[i].current) {
        ASSERT_EQ(rows[i].recno, ds_.RecNo()) << "step " << step;
      }
      // Each code is one more than the row above, so the rows are in order with no gap.
      if (i > 0) {
        ASSERT_EQ(std::stoi(rows[i].cells[0].text.toStdString()),
                  std::stoi(rows[i - 1].cells[0].text.toStdString()) + 1);
      }
    }
    ASSERT_EQ(current, 1) << "step " << step;
  }
}

TEST_F(BrowseKeys, TheKeyHandlerSeesKeysFirstAndMayConsumeThem) {
  Open(jtest::Items(30));
  std::vector<int> seen;
  // Returning true consumes the key. Down is not in the list, so it reaches the handler and then
  // the grid.
  grid_.SetKeyHandler([&](QKeyEvent* e) {
    seen.push_back(e->key());
    return e->key() == Qt::Key_Insert || e->key() == Qt::Key_Return || e->key() == Qt::Key_Delete ||
           e->key() == Qt::Key_F12 || e->key() == Qt::Key_PageDown;
  });
  for (int key : {Qt::Key_Insert, Qt::Key_Return, Qt::Key_Delete, Qt::Key_F12, Qt::Key_PageDown}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&grid_, &press);
    EXPECT_TRUE(press.isAccepted()) << key;
  }
  EXPECT_EQ(Code(), ItemCode(1)) << "a consumed key moved the grid";
  Key(Qt::Key_Down);
  EXPECT_EQ(Code(), ItemCode(2));
  // Six keys were seen: the five consumed ones plus Down. This shows that the handler sees every
  // key, including those the grid then handles.
  EXPECT_EQ(seen.size(), 6u);

  // A key that is neither the handler's nor the grid's goes on to the form.
  QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  QApplication::sendEvent(&grid_, &f5);
  // An unaccepted key event is passed on by Qt to the parent widget.
  EXPECT_FALSE(f5.isAccepted());
}

TEST_F(BrowseKeys, MouseMakesTheRowCurrentAndReportsIt) {
  Open(jtest::Items(30));
  QSignalSpy changed(&grid_, &TBrowse::CurrentChanged);
  QSignalSpy right(&grid_, &TBrowse::RightButtonDown);
  QSignalSpy menu(&grid_, &TBrowse::ContextMenu);
  QSignalSpy dbl(&grid_, &TBrowse::DoubleClicked);
  // Rows are laid out before the first click, so RowPoint hits rows as painted.
  Shown();

  // The top row holds code 1, so row 3 holds code 4.
  QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, RowPoint(3));
  EXPECT_EQ(Code(), ItemCode(4));
  EXPECT_EQ(changed.count(), 1);

  QTest::mousePress(grid_.viewport(), Qt::RightButton, {}, RowPoint(1));
  EXPECT_EQ(Code(), ItemCode(2)) << "the right button makes the row current first";
  ASSERT_EQ(right.count(), 1);
  // RightButtonDown's first argument is the row pressed on.
  EXPECT_EQ(right.at(0).at(0).toInt(), 1);
  EXPECT_EQ(menu.count(), 0);
  QTest::mouseRelease(grid_.viewport(), Qt::RightButton, {}, RowPoint(1));
  ASSERT_EQ(menu.count(), 1);
  // ContextMenu carries a point (argument 1), which lies below the header, and the row (argument
  // 2).
  EXPECT_EQ(menu.at(0).at(2).toInt(), 1);
  EXPECT_GT(menu.at(0).at(1).toPoint().y(), grid_.HeaderHeight());

  // On the header: no row, nothing moves, the menu is told it is not over a row.
  QTest::mouseClick(grid_.viewport(), Qt::RightButton, {}, QPoint(20, 10));
  EXPECT_EQ(Code(), ItemCode(2));
  EXPECT_EQ(right.count(), 1);
  ASSERT_EQ(menu.count(), 2);
  // A click on the header gives the menu the row -1.
  EXPECT_EQ(menu.at(1).at(2).toInt(), -1);

  QTest::mouseDClick(grid_.viewport(), Qt::LeftButton, {}, RowPoint(5));
  ASSERT_EQ(dbl.count(), 1);
  EXPECT_EQ(dbl.at(0).at(0).toInt(), 5);
  EXPECT_EQ(Code(), ItemCode(6));

  // Ctrl+Home from code 6 adds one change. Up at the top record must add none.
  const int changes = changed.count();
  Key(Qt::Key_Home, Qt::ControlModifier);
  Key(Qt::Key_Up);
  EXPECT_EQ(changed.count(), changes + 1) << "up at the top changed nothing";
}

}  // namespace
