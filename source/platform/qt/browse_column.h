// A column of a TBrowse and the cell it paints in each row.
//
// Per row, with the dataset positioned on the row's record, a cell is made this way:
//   1. text: the display value of the bound field (get hooks applied), if any;
//   2. the data hook, if any, replaces text and image;
//   3. colours: the grid's colours for the row (normal, every other row tinted, or the
//      current row's highlight);
//   4. the draw hook, if any, may change anything in the cell.
// The grid paints exactly what comes out, and TBrowse::Rows()/CellInfo() hand out the
// same cells, so what a test reads is what the screen shows.
#pragma once

#include <QColor>
#include <QString>
#include <Qt>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace xb {
class Dataset;
}

class TBrowse;

// What a data hook returns: a text and/or an image of the grid's image list.
struct TBrowseData {
  QString text;
  int image = 0;  // 1 = the first image of the list; 0 = none
};

struct TBrowseCell {
  QString text;
  int image = 0;  // 1-based in the grid's image list, 0 = none
  QColor text_color;
  QColor back_color;
  bool current = false;  // the row is the dataset's current record
  // A row of a selection of several (the current row too when it is in it).
  bool selected = false;
  // Painted in the highlight's colours: the current row when nothing more is selected,
  // else the selected rows. Hooks that pick colours against the highlight look here.
  bool highlight = false;
  bool highlighted() const { return highlight; }
  uint32_t recno = 0;    // the record the row shows
  int row = -1;          // 0 = the first row under the header
  int column = -1;       // the column's place in the grid's list
  bool painted = false;  // false for hidden columns: no hook ran
  // A small sign in the cell's top right corner when valid (a draw hook sets it).
  QColor mark;
  // Shown over the whole row when the pointer rests on it; the first cell of a row
  // that has one gives the row's.
  QString tooltip;
};

struct TBrowseRow {
  uint32_t recno = 0;
  bool current = false;
  bool selected = false;  // part of a selection of several (the current row too)
  std::vector<TBrowseCell> cells;  // one per column of the grid, hidden ones included
};

class TBrowseColumn {
 public:
  using DataHook = std::function<TBrowseData(xb::Dataset&)>;
  using DrawHook = std::function<void(xb::Dataset&, TBrowseCell&)>;

  const QString& header() const { return header_; }
  int width() const { return width_; }
  Qt::Alignment alignment() const { return alignment_; }
  bool visible() const { return visible_; }
  bool bold() const { return bold_; }
  const std::string& field() const { return field_; }

  // Changes that move other columns or the scroll range tell the grid.
  void SetHeader(const QString& header);
  void SetWidth(int pixels);
  void SetAlignment(Qt::Alignment alignment);
  void SetVisible(bool visible);
  void SetBold(bool bold);
  // The field whose display value is the cell's text when no data hook says otherwise.
  void SetField(const std::string& name);
  void SetDataHook(DataHook hook) { data_hook_ = std::move(hook); }
  void SetDrawHook(DrawHook hook) { draw_hook_ = std::move(hook); }

  // Steps 1, 2 and 4 above for the record the dataset is on; `cell` arrives with its
  // place and the row's colours filled in.
  void Evaluate(xb::Dataset& ds, TBrowseCell* cell) const;

 private:
  friend class TBrowse;
  TBrowseColumn(TBrowse* grid, QString header, int width, Qt::Alignment alignment);
  void Changed();

  TBrowse* grid_;
  QString header_;
  int width_;
  Qt::Alignment alignment_;
  bool visible_ = true;
  bool bold_ = false;
  std::string field_;
  DataHook data_hook_;
  DrawHook draw_hook_;
};

// The text a field shows when nothing else is said: character fields as stored
// (Windows-1252) without trailing blanks, dates as "dd/mm/yy" (blanks for no date),
// numbers and logicals in their plain form.
QString BrowseFieldText(xb::Dataset& ds, const std::string& field);
