// What the rows show: fresh records at every paint (other seats' writes, deletions),
// only the records the dataset's filter and scope let through, and cells made by the
// column hooks with the dataset on the row they describe.
#include <QScrollBar>
#include <QTest>
#include <algorithm>

#include "browse_fixture.h"
#include "seat.h"

namespace {

using jtest::ItemCode;
using jtest::ItemCodes;

// rename DIR CODE NAME: gives the item CODE a new name, from another process.
JTEST_SEAT(browse_rename) {
  xb::DataSource src;
  xb::Dataset ds(&src);
  if (!jtest::OpenItems(&ds, args[0]) || !ds.Seek(args[1])) return 2;
  ds.Edit();
  ds.FieldPut("NAME", xb::Value::Char(args[2]));
  return ds.Update() ? 0 : 1;
}

class BrowseData : public jtest::BrowseTest {
 protected:
  // A second seat on the same table, with its own file handles and locks.
  void OpenOther() { ASSERT_TRUE(jtest::OpenItems(&other_, dir_.path())); }
  void Add(const std::string& code, const std::string& name) {
    other_.AddNew();
    other_.FieldPut("CODE", xb::Value::Char(code));
    other_.FieldPut("NAME", xb::Value::Char(name));
    ASSERT_TRUE(other_.Update()) << other_.last_status().ToString();
  }
  void Remove(const std::string& code) {
    ASSERT_TRUE(other_.Seek(code));
    ASSERT_TRUE(other_.Delete());
  }
  std::string NameOnRow(int row) { return grid_.CellInfo(row, 1).text.toStdString(); }

  xb::DataSource other_src_;
  xb::Dataset other_{&other_src_};
};

TEST_F(BrowseData, AnotherSeatsWritesShowAtTheNextPaint) {
  Open(jtest::Items(20, 2));  // codes 2, 4, ... 40
  OpenOther();
  Key(Qt::Key_Down);  // current: 4, on row 1
  ASSERT_EQ(Shown().front(), ItemCode(2));

  Add("000003", "Late");
  EXPECT_EQ(Shown()[1], ItemCode(3)) << "an added record must show without any refresh call";
  EXPECT_EQ(Code(), ItemCode(4));
  EXPECT_EQ(PaintedCurrentRow(), 2) << "the top row stays; the current row moves down";

  ASSERT_TRUE(other_.Seek("000006"));
  other_.Edit();
  other_.FieldPut("NAME", xb::Value::Char("Renamed"));
  ASSERT_TRUE(other_.Update());
  grid_.Refresh();
  EXPECT_EQ(NameOnRow(3), "Renamed");

  // The same from a real second process.
  const pid_t seat = jtest::StartSeat("browse_rename", {dir_.path(), "000008", "From a seat"});
  ASSERT_EQ(jtest::WaitSeat(seat), 0);
  EXPECT_EQ(NameOnRow(4), "From a seat");
}

TEST_F(BrowseData, DeletedRecordsAreNotShown) {
  std::vector<jtest::Item> items = jtest::Items(30);
  for (jtest::Item& it : items) it.deleted = std::stoi(it.code) % 3 == 0;
  Open(items);
  EXPECT_EQ(Shown().front(), ItemCode(1));
  for (const std::string& code : Shown()) EXPECT_NE(std::stoi(code) % 3, 0) << code;

  // Deleted by another seat: a row under the cursor and a row below it.
  OpenOther();
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);  // current: 4, on row 2 (1, 2, 4, 5, 7, ...)
  ASSERT_EQ(Code(), ItemCode(4));
  Remove("000007");
  auto expected = [&](std::initializer_list<int> gone) {
    std::vector<std::string> out;
    for (int i = 1; static_cast<int>(out.size()) < grid_.RowCapacity(); ++i) {
      if (i % 3 != 0 && std::find(gone.begin(), gone.end(), i) == gone.end()) out.push_back(ItemCode(i));
    }
    return out;
  };
  EXPECT_EQ(Shown(), expected({7}));
  EXPECT_EQ(PaintedCurrentRow(), 2);

  Remove("000004");
  grid_.Refresh();
  EXPECT_FALSE(ds_.Deleted());
  EXPECT_EQ(Code(), ItemCode(5)) << "the row below takes the deleted current row's place";
  EXPECT_EQ(PaintedCurrentRow(), 2);
  EXPECT_EQ(Shown(), expected({7, 4}));
}

TEST_F(BrowseData, AFilterOrAScopeLimitsTheRows) {
  std::vector<jtest::Item> items = jtest::Items(40);
  for (jtest::Item& it : items) it.state = std::stoi(it.code) % 4 == 0 ? "X" : " ";
  Open(items);
  grid_.GoBottom();

  ASSERT_TRUE(ds_.SetFilter("STATE='X'"));
  grid_.RefreshAll();
  EXPECT_EQ(Shown(), ItemCodes(4, std::min(10, grid_.RowCapacity()), 4));
  EXPECT_EQ(PaintedCurrentRow(), 0);
  EXPECT_EQ(Code(), ItemCode(4));
  Key(Qt::Key_Down);
  EXPECT_EQ(Code(), ItemCode(8));

  ds_.ClearFilter();
  grid_.RefreshAll();
  EXPECT_EQ(Code(), ItemCode(8)) << "removing the filter leaves the cursor where it is";
  EXPECT_EQ(Shown()[static_cast<size_t>(PaintedCurrentRow())], ItemCode(8));

  ds_.SetScope("000020", "000023");
  grid_.RefreshAll();
  EXPECT_EQ(Shown(), ItemCodes(20, 4));
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Code(), ItemCode(23));
  Key(Qt::Key_PageDown);
  EXPECT_EQ(Code(), ItemCode(23));
  EXPECT_FALSE(ds_.Eof());

  // A record the filter drops while it is current (written through the grid's own
  // dataset, as a state command would): Refresh moves to a row that stays.
  ds_.ClearScope();
  ASSERT_TRUE(ds_.SetFilter("STATE=' '"));
  grid_.RefreshAll();
  Key(Qt::Key_Down);
  const std::string dropped = Code();
  ds_.Edit();
  ds_.FieldPut("STATE", xb::Value::Char("X"));
  ASSERT_TRUE(ds_.Update());
  grid_.Refresh();
  EXPECT_NE(Code(), dropped);
  for (const std::string& code : Shown()) EXPECT_NE(code, dropped);
  EXPECT_GE(PaintedCurrentRow(), 0);
}

TEST_F(BrowseData, HooksRunWithTheDatasetOnTheirRow) {
  Open(jtest::Items(50));
  struct Call {
    uint32_t recno;
    std::string code;
  };
  std::vector<Call> data_calls;
  std::vector<std::pair<uint32_t, uint32_t>> draw_calls;  // dataset's record, cell's record
  name_->SetDataHook([&](xb::Dataset& ds) {
    data_calls.push_back({ds.RecNo(), ds.FieldGet("CODE").str});
    return TBrowseData{QStringLiteral("rec %1").arg(ds.RecNo()), 0};
  });
  name_->SetDrawHook([&](xb::Dataset& ds, TBrowseCell& cell) { draw_calls.push_back({ds.RecNo(), cell.recno}); });

  ASSERT_TRUE(ds_.Seek("000020"));
  grid_.Sync();
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  const uint32_t current = ds_.RecNo();
  data_calls.clear();
  draw_calls.clear();
  grid_.viewport()->grab();  // a real paint

  ASSERT_EQ(static_cast<int>(data_calls.size()), grid_.RowCapacity());
  for (size_t i = 0; i < data_calls.size(); ++i) {
    // Items were appended last first: record r holds code 51 - r.
    EXPECT_EQ(data_calls[i].code, ItemCode(20 + static_cast<int>(i)));
    EXPECT_EQ(data_calls[i].recno, 51u - (20 + i));
    EXPECT_EQ(draw_calls[i].first, data_calls[i].recno);
    EXPECT_EQ(draw_calls[i].second, data_calls[i].recno);
  }
  EXPECT_EQ(ds_.RecNo(), current) << "painting must leave the dataset on the current record";
  EXPECT_FALSE(ds_.Eof());
  EXPECT_EQ(grid_.CellInfo(2, 1).text, QStringLiteral("rec %1").arg(current));

  // A hidden column runs no hook.
  data_calls.clear();
  name_->SetVisible(false);
  grid_.viewport()->grab();
  EXPECT_TRUE(data_calls.empty());
  EXPECT_FALSE(grid_.CellInfo(0, 1).painted);
  EXPECT_TRUE(grid_.CellInfo(0, 0).painted);

  // A hook that moves the dataset does not throw the rows off.
  name_->SetVisible(true);
  code_->SetDrawHook([](xb::Dataset& ds, TBrowseCell&) { ds.GoTop(); });
  EXPECT_EQ(Shown(), ItemCodes(20, grid_.RowCapacity()));
  EXPECT_EQ(ds_.RecNo(), current);
}

TEST_F(BrowseData, CellsCarryTheColoursAndImagesTheyArePaintedWith) {
  Open(jtest::Items(30));
  QPixmap green(16, 16), red(16, 16);
  green.fill(QColor(0, 160, 0));
  red.fill(QColor(200, 0, 0));
  grid_.SetImages({red, green});
  const QColor pending(0, 0, 255), pending_current(160, 222, 255), holiday(255, 64, 0);
  code_->SetDrawHook([&](xb::Dataset& ds, TBrowseCell& cell) {
    if (std::stoi(ds.FieldGet("CODE").str) % 2 == 0) cell.text_color = cell.current ? pending_current : pending;
    if (cell.current) cell.back_color = holiday;
  });
  TBrowseColumn* mark = grid_.AddColumn("M", 30, Qt::AlignCenter);
  mark->SetDataHook([](xb::Dataset& ds) {
    return TBrowseData{{}, std::stoi(ds.FieldGet("CODE").str) % 3 == 0 ? 2 : 0};
  });
  Key(Qt::Key_Down);  // current: code 2 on row 1

  const QPalette& pal = grid_.palette();
  const QColor base = pal.color(QPalette::Active, QPalette::Base);
  const QColor tint = pal.color(QPalette::Active, QPalette::AlternateBase);
  const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
  EXPECT_EQ(tint, QColor(216, 228, 248));
  struct Case {
    int row, column;
    QColor text, back;
    int image;
  };
  const QColor text = pal.color(QPalette::Active, QPalette::Text);
  const QColor highlighted_text = pal.color(QPalette::Active, QPalette::HighlightedText);
  const Case cases[] = {
      {0, 0, text, base, 0},                     // code 1
      {1, 0, pending_current, holiday, 0},       // code 2, current
      {1, 1, highlighted_text, highlight, 0},    // the current row's other cells
      {2, 2, text, base, 2},                     // code 3: image, no tint on an even row
      {3, 0, pending, tint, 0},                  // code 4, every other row tinted
      {3, 1, text, tint, 0},
  };
  const QImage shot = grid_.viewport()->grab().toImage();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
    const TBrowseCell cell = grid_.CellInfo(c.row, c.column);
    EXPECT_EQ(cell.text_color, c.text);
    EXPECT_EQ(cell.back_color, c.back);
    EXPECT_EQ(cell.image, c.image);
    EXPECT_EQ(cell.current, c.row == 1);
    // The screen shows the same: the cell's right end is background, an image sits in
    // the middle of its cell.
    int left = 0;
    for (int i = 0; i < c.column; ++i) left += grid_.Column(i)->width();
    const int right = left + grid_.Column(c.column)->width() - 3;
    const int mid = grid_.HeaderHeight() + c.row * grid_.RowHeight() + grid_.RowHeight() / 2;
    EXPECT_EQ(shot.pixelColor(right, mid), c.back);
    if (c.image != 0) {
      EXPECT_EQ(shot.pixelColor(left + 15, mid), QColor(0, 160, 0));
    }
  }
}

TEST_F(BrowseData, ColumnsWiderThanTheGridScrollSideways) {
  Open(jtest::Items(10));
  QScrollBar* bar = grid_.horizontalScrollBar();
  EXPECT_EQ(bar->maximum(), 0);
  EXPECT_FALSE(bar->isVisible());
  const int rows = grid_.RowCapacity();

  name_->SetWidth(600);
  QTest::qWait(0);
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_LE(grid_.RowCapacity(), rows);
  Key(Qt::Key_Right);
  EXPECT_GT(bar->value(), 0);
  Key(Qt::Key_Left);
  EXPECT_EQ(bar->value(), 0);

  name_->SetWidth(100);
  QTest::qWait(0);
  EXPECT_EQ(bar->maximum(), 0);
}

}  // namespace
