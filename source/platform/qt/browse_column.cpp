/*
 * Builds the text each cell shows for the record the dataset stands on and holds the column's
 * settings; every setter ends in Changed(), which asks the owning grid to redo its scroll range
 * and repaint.
 */
#include "qt/browse_column.h"

#include <algorithm>

#include "dataset/dataset.h"
#include "qt/browse.h"
#include "qt/text_codec.h"

namespace {

QString DateText(int32_t jdn) {
  // Eight blanks, as wide as "dd/mm/yy", so a record with no date keeps the column's text width.
  if (jdn == 0) return QStringLiteral("        ");
  int y = 0, m = 0, d = 0;
  xb::YmdFromJdn(jdn, &y, &m, &d);
  return QStringLiteral("%1/%2/%3")
      .arg(d, 2, 10, QLatin1Char('0'))
      .arg(m, 2, 10, QLatin1Char('0'))
      .arg(y % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString BrowseFieldText(xb::Dataset& ds, const std::string& field) {
  const xb::Value v = ds.DisplayValue(field);
  switch (v.type) {
    case xb::Type::kChar: {
      // Character values are stored padded with blanks; only the view over them is trimmed.
      std::string_view s = v.str;
      while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
      return xb::qt::FromAnsi(s);
    }
    case xb::Type::kDate:
      return DateText(v.jdn);
    case xb::Type::kNil:
      return QString();
    default:
      return QString::fromStdString(v.ToDisplay());
  }
}

TBrowseColumn::TBrowseColumn(TBrowse* grid, QString header, int width, Qt::Alignment alignment)
    : grid_(grid), header_(std::move(header)), width_(std::max(0, width)), alignment_(alignment) {}

void TBrowseColumn::Changed() {
  if (grid_ != nullptr) grid_->ColumnsChanged();
}

void TBrowseColumn::SetHeader(const QString& header) {
  header_ = header;
  Changed();
}

void TBrowseColumn::SetWidth(int pixels) {
  width_ = std::max(0, pixels);
  Changed();
}

void TBrowseColumn::SetAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  Changed();
}

void TBrowseColumn::SetVisible(bool visible) {
  visible_ = visible;
  Changed();
}

void TBrowseColumn::SetBold(bool bold) {
  bold_ = bold;
  Changed();
}

void TBrowseColumn::SetField(const std::string& name) {
  field_ = name;
  Changed();
}

void TBrowseColumn::Evaluate(xb::Dataset& ds, TBrowseCell* cell) const {
  if (!field_.empty()) cell->text = BrowseFieldText(ds, field_);
  // A data hook's text replaces the field's text even when empty.
  if (data_hook_) {
    TBrowseData d = data_hook_(ds);
    cell->text = std::move(d.text);
    cell->image = d.image;
  }
  // The draw hook runs last, so it sees the final text, image and the row's colours.
  if (draw_hook_) draw_hook_(ds, *cell);
  cell->painted = true;
}
