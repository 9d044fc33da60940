// Painting: the header row, then the rows Rows() lays out, each cell exactly as its
// hooks left it.
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>

#include "qt/browse.h"

namespace {

// Silver cell borders, as the reference grid draws them.
const QColor kGridLine(208, 208, 208);
constexpr int kImageSize = 16;
constexpr int kTextMargin = 3;
constexpr int kMarkSize = 7;

}  // namespace

void TBrowse::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), palette().color(QPalette::Active, QPalette::Base));
  painted_ = Rows();
  const std::vector<TBrowseRow>& rows = painted_;
  PaintHeader(p);
  for (size_t i = 0; i < rows.size(); ++i) PaintRow(p, rows[i], static_cast<int>(i));
  const int current = CurrentRow();
  if (HasSelection() && current >= 0 && current < static_cast<int>(rows.size())) {
    // Among several highlighted rows the cursor's is the one framed.
    const int h = RowHeight();
    const QRect frame(-horizontalScrollBar()->value(), HeaderHeight() + current * h,
                      ColumnsWidth() - 1, h - 2);
    p.setPen(QPen(palette().color(QPalette::Active, QPalette::HighlightedText), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame.adjusted(1, 0, -1, 0));
  }
  verticalScrollBar()->setEnabled(!rows.empty());
  UpdateVerticalBar();
}

void TBrowse::PaintHeader(QPainter& p) {
  p.setFont(font());
  const int right = viewport()->width();
  int x = -horizontalScrollBar()->value();
  QStyleOptionHeader opt;
  opt.initFrom(this);
  opt.state |= QStyle::State_Raised | QStyle::State_Horizontal | QStyle::State_Enabled;
  opt.orientation = Qt::Horizontal;
  for (int i = 0; i < ColumnCount(); ++i) {
    const TBrowseColumn& c = *columns_[static_cast<size_t>(i)];
    if (!c.visible() || c.width() == 0) continue;
    if (x < right && x + c.width() > 0) {
      opt.rect = QRect(x, 0, c.width(), HeaderHeight());
      opt.section = i;
      p.save();
      p.setClipRect(opt.rect);
      style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
      // The caption keeps the cells' margins, so that it lines up with their text.
      p.setPen(palette().color(QPalette::Active, QPalette::ButtonText));
      p.drawText(opt.rect.adjusted(kTextMargin, 0, -kTextMargin - 1, 0),
                 static_cast<int>((c.alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), c.header());
      p.restore();
    }
    x += c.width();
  }
  if (x < right) {
    // The header runs on, empty, to the grid's right edge.
    opt.rect = QRect(x, 0, right - x, HeaderHeight());
    opt.section = ColumnCount();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
  }
}

void TBrowse::PaintRow(QPainter& p, const TBrowseRow& row, int index) {
  const int h = RowHeight();
  const int y = HeaderHeight() + index * h;
  const int right = viewport()->width();
  QFont bold = font();
  bold.setBold(true);
  int x = -horizontalScrollBar()->value();
  for (size_t i = 0; i < columns_.size(); ++i) {
    const TBrowseColumn& c = *columns_[i];
    if (!c.visible() || c.width() == 0) continue;
    const QRect cell(x, y, c.width(), h);
    x += c.width();
    if (cell.right() < 0 || cell.left() >= right) continue;
    const TBrowseCell& info = row.cells[i];

    p.save();
    p.setClipRect(cell);
    p.fillRect(cell, info.back_color);
    p.setPen(kGridLine);
    p.drawLine(cell.topRight(), cell.bottomRight());
    p.drawLine(cell.bottomLeft(), cell.bottomRight());

    QRect text_area = cell.adjusted(kTextMargin, 0, -kTextMargin - 1, -1);
    if (info.image > 0 && info.image <= images_.size()) {
      const QPixmap& pm = images_[info.image - 1];
      const int top = cell.top() + (h - 1 - kImageSize) / 2;
      // Alone, the image sits in the middle of the cell; with text, before it.
      const int left = info.text.isEmpty() ? cell.left() + (cell.width() - 1 - kImageSize) / 2
                                           : text_area.left();
      p.drawPixmap(QRect(left, top, kImageSize, kImageSize), pm);
      text_area.setLeft(left + kImageSize + 2);
    }
    if (!info.text.isEmpty()) {
      p.setFont(c.bold() ? bold : font());
      p.setPen(info.text_color);
      p.drawText(text_area, static_cast<int>((c.alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                 info.text);
    }
    if (info.mark.isValid()) {
      // A small triangle in the top right corner: seen at a glance, covering nothing.
      const int side = std::min(kMarkSize, h / 2);
      const QPoint corner(cell.right() - 1, cell.top());
      const QPoint points[3] = {corner, corner - QPoint(side, 0), corner + QPoint(0, side)};
      p.setPen(Qt::NoPen);
      p.setBrush(info.mark);
      p.setRenderHint(QPainter::Antialiasing, false);
      p.drawPolygon(points, 3);
    }
    p.restore();
  }
}
