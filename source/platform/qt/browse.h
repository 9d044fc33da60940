// A grid over a dataset that reads only the rows it paints, the way xBase browses do.
//
// The grid keeps no rows. It remembers three things: the record of the current row
// (which is always the dataset's current record: the grid's cursor IS the dataset's),
// the screen row it sits on, and the record of the top row. To paint, it steps back
// with Skip from the current record to the top row (the remembered top record while
// it is still within a screen above; otherwise as many rows as the current row's
// place), then walks down with Skip(1) filling the rows, running each column's hooks
// while the dataset stands on the row; afterwards the dataset is back on the current
// record. Records another seat added or removed above the cursor thus move the
// current row, not the top of the screen. Nothing is counted
// and nothing is loaded beyond the rows in view, so a million records open as fast as
// a hundred, and whatever another seat wrote shows at the next repaint.
//
// Moving: keys, clicks, the wheel and the scroll bar move the dataset with Skip and
// keep the current row in view (past the bottom row the view scrolls by one).
//   Up / Down               one record
//   PgUp / PgDn             one screen; the current row keeps its place on the screen,
//                           at an end of the order it goes to the first / last row
//   Home / End              first / last row on the screen
//   Ctrl+Home / Ctrl+End    top / bottom of the order (also Ctrl+PgUp / Ctrl+PgDn)
//   Left / Right            scroll the columns when they are wider than the grid
// Every key is first offered to the key handler, which may consume it.
//
// When the program moves the dataset itself (Seek, GoTo, a filter, a scope), it calls
// Sync() (or RefreshAll()): a record already on the screen becomes current where it
// is; any other becomes the top row, as xBase shows a record found by a seek.
//
// At Eof (a soft seek past the last key) the grid shows the last records of the order
// with no current row; Up lands on the last record. An empty or closed dataset shows
// the header only.
//
// Other seats' writes (SetLive): a TLiveWatch asks the grid every second or two
// whether the dataset's index counters, those of the tables named with WatchAlso (the
// hooks read them) or the bytes of a record on the screen differ from what the last
// layout saw; only then does it Refresh(), keeping the cursor on its record (or the
// nearest one on the screen when the record left the view), and emit
// OutsideRefreshed().
//
// Several rows at once (SetMultiSelect, off by default): the usual extended selection.
// A click selects its row alone, Ctrl+click adds or removes a row, Shift+click selects
// from the anchor (the row last clicked without Shift) to the clicked row; Shift with
// Up, Down, PgUp, PgDn, Home and End stretches the selection from the anchor as the
// cursor moves, and Ctrl+A selects the whole view. The selection is a set of records,
// not of screen rows, so scrolling keeps it; a record that leaves the view (deleted,
// or now outside the filter or scope, by this seat or another) leaves the selection
// at the next refresh, and so does one whose key in the order is no longer the one it
// had when selected: another seat moved that entry, or deleted it and another
// addition took its record again. Without a selection of its own the current row is the
// selection. "The whole view" stays a flag until someone asks for the records: a
// million entries cost nothing to select.
//
// The vertical scroll bar (0..1000) shows the dataset's RelativePosition(), estimated
// from the index tree; dragging it calls GoRelative().
//
// Layout, in viewport pixels: the header row is HeaderHeight() (22) high, data rows
// RowHeight() each below it; only whole rows are painted. Columns have fixed widths
// set by the program; a horizontal scroll bar appears when they do not fit.
//
// The dataset is not owned: it must outlive the grid or be detached first with
// SetDataset(nullptr).
#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QPixmap>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qt/browse_column.h"

class QKeyEvent;
class TLiveWatch;
class QPainter;

namespace xb {
class Dataset;
}

class TBrowse : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kHeaderHeight = 22;
  static constexpr int kScrollRange = 1000;

  explicit TBrowse(QWidget* parent = nullptr);
  ~TBrowse() override;

  void SetDataset(xb::Dataset* ds);
  xb::Dataset* dataset() const { return ds_; }

  // --- Columns (owned by the grid) ---
  TBrowseColumn* AddColumn(const QString& header, int width,
                           Qt::Alignment alignment = Qt::AlignLeft);
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  TBrowseColumn* Column(int i) const;
  // Sum of the widths of the visible columns.
  int ColumnsWidth() const;
  // Called by the columns when their layout changes.
  void ColumnsChanged();

  // 16 x 16 images; a cell's image n is images[n - 1].
  void SetImages(const QList<QPixmap>& images);
  const QList<QPixmap>& images() const { return images_; }

  // Every other row is painted in the palette's AlternateBase (set by the grid to the
  // forms' tint, see the constructor); the current row never is.
  void SetAlternatingRowColors(bool on);
  bool alternating_row_colors() const { return alternate_; }

  // Offered every key before the grid; true consumes it.
  void SetKeyHandler(std::function<bool(QKeyEvent*)> handler) { key_handler_ = std::move(handler); }

  // --- Geometry ---
  int HeaderHeight() const { return header_height_; }
  int RowHeight() const;
  // Fixed heights for grids laid out in pixels (the pickers); 0 gives back the
  // defaults: kHeaderHeight, and rows as high as the font needs.
  void SetHeaderHeight(int pixels);
  void SetRowHeight(int pixels);
  // Whole data rows that fit in the viewport.
  int RowCapacity() const;
  // The data row at a viewport point among the rows last painted; -1 on the header or
  // below the last row.
  int RowAt(const QPoint& viewport_pos) const;
  // The current row's place on the screen as last laid out; -1 when there is none
  // (empty view, or the dataset at Eof).
  int CurrentRow() const;

  // --- What the grid paints ---
  // Lays the rows out and runs the hooks exactly as painting does, now.
  std::vector<TBrowseRow> Rows();
  // One cell of Rows(); a default cell (painted false) when out of range.
  TBrowseCell CellInfo(int row, int column);
  // The rows as the last paint drew them (no layout is made to answer).
  const std::vector<TBrowseRow>& PaintedRows() const { return painted_; }
  // The tooltip of a row as last laid out ("" when none or out of range).
  QString RowToolTip(int row) const;

  // --- Several rows ---
  void SetMultiSelect(bool on);
  bool multi_select() const { return multi_; }
  // The records selected, in the view's order; the current record alone when nothing
  // more is selected, nothing past the end.
  std::vector<uint32_t> Selection();
  // More than the current row is selected.
  bool HasSelection() const { return all_ || !selected_.empty(); }
  bool IsSelected(uint32_t recno) const;
  void SelectAll();
  void ClearSelection();
  // Adds a record to the selection, or takes it out (Ctrl+click).
  void ToggleSelected(uint32_t recno);
  // Selects the records from `from` to `to` in the view's order, either way round.
  void SelectRange(uint32_t from, uint32_t to);

  // --- Other seats' writes ---
  // Watches for them every interval_ms (0 stops watching).
  void SetLive(int interval_ms);
  TLiveWatch* live_watch() const { return live_; }
  // Further tables whose contents the hooks show (names of codes, holidays).
  void WatchAlso(xb::Dataset* ds);
  // A further question for the watch (what the window shows beside the grid); true
  // refreshes the grid as well.
  void SetAlsoChanged(std::function<bool()> changed) { also_changed_ = std::move(changed); }
  // Whether the screen may be stale: an index counter or record count moved, or a
  // record on the screen is not the one the last layout read.
  bool OutsideChanged();

  // --- Moving (what the keys do) ---
  void Up();
  void Down();
  void PageUp();
  void PageDown();
  void GoTop();
  void GoBottom();
  void GoPageTop();
  void GoPageBottom();
  // Makes screen row `row` current by skipping from the current record.
  void GoRow(int row);

 public slots:
  // Re-reads the current record and repaints. When the current record can no longer
  // be shown (deleted, or outside the filter or scope), the nearest row on the screen
  // that still can becomes current.
  void Refresh();
  // The program moved the dataset: places the view around its record and repaints.
  void Sync();
  // Sync() and Refresh() together: after a seek, a filter or a scope change.
  void RefreshAll();
  // The dataset's record becomes the top row (a record just added, shown first).
  void SetCurrentAsTop();

 signals:
  void DoubleClicked(int row);
  // The right button went down on a data row, which is now current.
  void RightButtonDown(int row, const QPoint& viewport_pos);
  // The right button was released (or the menu key pressed): row is -1 over the
  // header or the empty part of the grid.
  void ContextMenu(const QPoint& global_pos, const QPoint& viewport_pos, int row);
  // The dataset's current record changed through the grid.
  void CurrentChanged();
  // The rows selected changed (not sent for the current row alone moving).
  void SelectionChanged();
  // The live watch found another seat's write and refreshed the grid.
  void OutsideRefreshed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;

 private:
  bool Ready() const;
  // After a move: keeps the scroll bar, repaints, and tells when the current record
  // is another than `before`.
  void Moved(uint32_t before);
  // Brings the remembered current record in line with the dataset.
  void Place();
  void Move(long n);
  // Skips n records from where Place() put the cursor.
  void Step(long n, uint32_t before);
  // True when the record is one the dataset shows (not deleted, within filter and
  // scope); the dataset is left on it when so.
  bool CanShow(uint32_t recno);
  // The current record cannot be shown: take the nearest row on the screen that can.
  void LeaveHidden(uint32_t hidden);

  TBrowseCell BlankCell(int row, int column, bool current, bool selected) const;
  TBrowseRow EvaluateRow(int row, bool current);
  // Selection input: true when the key or click was a selecting one and was handled.
  bool SelectKey(QKeyEvent* event);
  void SelectClick(int row, Qt::KeyboardModifiers modifiers);
  // The stretch of a Shift move: from the anchor to wherever the cursor went.
  void StretchTo(uint32_t anchor);
  // Takes out the records the view no longer shows; the dataset is left where it was.
  void PruneSelection();
  // The whole view as records with their keys (walks the order once).
  struct Taken {
    uint32_t recno;
    std::string key;  // in the order when taken
  };
  std::vector<Taken> ViewRecords();
  // The key of the record the dataset stands on, in the dataset's order.
  std::string KeyHere() const;
  std::vector<Taken>::iterator FindTaken(uint32_t recno);
  std::vector<Taken>::const_iterator FindTaken(uint32_t recno) const;

  void UpdateVerticalBar();
  void UpdateHorizontalBar();
  void VerticalAction(int action);

  void PaintHeader(QPainter& p);
  void PaintRow(QPainter& p, const TBrowseRow& row, int index);

  xb::Dataset* ds_ = nullptr;
  std::vector<std::unique_ptr<TBrowseColumn>> columns_;
  QList<QPixmap> images_;
  bool alternate_ = true;
  std::function<bool(QKeyEvent*)> key_handler_;

  uint32_t cur_recno_ = 0;  // 0: none (empty, or Eof)
  int cur_row_ = 0;         // at Eof: the phantom row below the last one shown
  uint32_t top_recno_ = 0;  // 0: no top to keep
  std::vector<uint32_t> shown_;  // records of the rows last laid out, top first
  // What the last layout saw, for OutsideChanged: the stamps, and the records' bytes.
  uint64_t Stamp();
  uint64_t seen_stamp_ = 0;
  std::vector<std::string> seen_records_;
  std::vector<QString> tips_;  // per row last laid out
  std::vector<TBrowseRow> painted_;
  std::vector<xb::Dataset*> watched_;
  TLiveWatch* live_ = nullptr;
  std::function<bool()> also_changed_;
  bool multi_ = false;
  bool all_ = false;                // the whole view is selected
  std::vector<Taken> selected_;     // otherwise these, in the order they were taken
  uint32_t anchor_ = 0;
  int wheel_rest_ = 0;
  int header_height_ = kHeaderHeight;
  int row_height_ = 0;  // 0: from the font
};
