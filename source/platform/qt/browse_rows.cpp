// Laying the rows out: the walk every paint (and every CellInfo) makes over the
// dataset. See browse.h for the rules; the walk is the only place that reads records
// for the screen, and it leaves the dataset where it found it.
#include <QPalette>
#include <algorithm>

#include "dataset/dataset.h"
#include "qt/browse.h"

std::vector<TBrowseRow> TBrowse::Rows() {
  std::vector<TBrowseRow> rows;
  const int n = RowCapacity();
  // Before the walk: a write that lands during it must still show as a change.
  seen_stamp_ = Stamp();
  seen_records_.clear();
  tips_.clear();
  if (!Ready() || n <= 0) {
    shown_.clear();
    return rows;
  }
  xb::Dataset& ds = *ds_;
  const xb::Dataset::State saved = ds.SaveState();
  const bool at_end = ds.Eof();
  uint32_t cur = 0;
  int want = n - 1;  // rows above the starting record
  if (at_end) {
    // No current record: the last records of the order fill the screen.
    ds.GoBottom();
    if (ds.Eof()) {
      ds.RestoreState(saved);
      shown_.clear();
      cur_recno_ = 0;
      cur_row_ = 0;
      top_recno_ = 0;
      return rows;
    }
  } else {
    Place();
    cur = cur_recno_;
    want = std::clamp(cur_row_, 0, n - 1);
  }

  // Up to the top row. The row that was at the top stays there while it is still
  // within a screen above the current record (rows that another seat added or removed
  // in between move the current row instead); failing that, the current row keeps its
  // place on the screen.
  int above = 0;
  if (!at_end && top_recno_ != 0) {
    std::vector<uint32_t> up{cur};  // up[k]: the record k rows above the current one
    bool met = cur == top_recno_;
    while (!met && static_cast<int>(up.size()) < n && ds.Skip(-1) == -1) {
      up.push_back(ds.RecNo());
      met = up.back() == top_recno_;
    }
    const int reached = static_cast<int>(up.size()) - 1;
    above = met ? reached : std::min(want, reached);
    if (above < reached) ds.GoTo(up[static_cast<size_t>(above)]);
  } else {
    while (above < want && ds.Skip(-1) == -1) ++above;
  }

  // Down, one row per record.
  int current_row = -1;
  for (int row = 0; row < n; ++row) {
    if (row > 0 && ds.Skip(1) != 1) break;
    const bool is_current = !at_end && ds.RecNo() == cur;
    if (is_current) current_row = row;
    seen_records_.push_back(ds.RecordBytes());
    rows.push_back(EvaluateRow(row, is_current));
    QString tip;
    for (const TBrowseCell& c : rows.back().cells) {
      if (!c.tooltip.isEmpty()) {
        tip = c.tooltip;
        break;
      }
    }
    tips_.push_back(tip);
  }
  ds.RestoreState(saved);

  shown_.clear();
  for (const TBrowseRow& r : rows) shown_.push_back(r.recno);
  top_recno_ = shown_.empty() ? 0 : shown_.front();
  if (at_end) {
    cur_recno_ = 0;
    cur_row_ = static_cast<int>(shown_.size());
  } else if (current_row >= 0) {
    cur_row_ = current_row;
  }
  return rows;
}

TBrowseCell TBrowse::CellInfo(int row, int column) {
  const std::vector<TBrowseRow> rows = Rows();
  if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0 || column >= ColumnCount()) {
    return TBrowseCell();
  }
  return rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)];
}

QString TBrowse::RowToolTip(int row) const {
  return row >= 0 && row < static_cast<int>(tips_.size()) ? tips_[static_cast<size_t>(row)] : QString();
}

TBrowseCell TBrowse::BlankCell(int row, int column, bool current, bool selected) const {
  TBrowseCell c;
  c.row = row;
  c.column = column;
  c.current = current;
  c.selected = selected;
  c.highlight = HasSelection() ? selected : current;
  c.recno = ds_->RecNo();
  // The active group whether or not the grid has the focus: the current row reads the
  // same in a window in the background.
  const QPalette& pal = palette();
  if (c.highlight) {
    c.text_color = pal.color(QPalette::Active, QPalette::HighlightedText);
    c.back_color = pal.color(QPalette::Active, QPalette::Highlight);
  } else {
    c.text_color = pal.color(QPalette::Active, QPalette::Text);
    c.back_color = pal.color(QPalette::Active, alternate_ && row % 2 == 1 ? QPalette::AlternateBase
                                                                         : QPalette::Base);
  }
  return c;
}

TBrowseRow TBrowse::EvaluateRow(int row, bool current) {
  TBrowseRow r;
  r.recno = ds_->RecNo();
  r.current = current;
  r.selected = HasSelection() && IsSelected(r.recno);
  r.cells.reserve(columns_.size());
  for (size_t i = 0; i < columns_.size(); ++i) {
    TBrowseCell cell = BlankCell(row, static_cast<int>(i), current, r.selected);
    if (columns_[i]->visible()) columns_[i]->Evaluate(*ds_, &cell);
    r.cells.push_back(std::move(cell));
  }
  // A hook that moved the dataset must not throw the walk off its row.
  if (ds_->RecNo() != r.recno) ds_->GoTo(r.recno);
  return r;
}
