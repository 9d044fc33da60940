// The grid's set-up, geometry, scroll bars and the calls that bring it in line with
// its dataset. Walking the rows is in browse_rows.cpp, input in browse_input.cpp and
// painting in browse_paint.cpp.
#include "qt/browse.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "dataset/dataset.h"
#include "qt/layout_font.h"
#include "qt/live_watch.h"

TBrowse::TBrowse(QWidget* parent) : QAbstractScrollArea(parent) {
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFocusPolicy(Qt::StrongFocus);
  // Always there, so that the width the columns are fitted to does not change with
  // the number of records.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, kScrollRange);
  bar->setSingleStep(1);
  bar->setPageStep(kScrollRange / 20);
  bar->setEnabled(false);
  connect(bar, &QAbstractSlider::actionTriggered, this, &TBrowse::VerticalAction);
  connect(bar, &QAbstractSlider::sliderReleased, this, &TBrowse::UpdateVerticalBar);

  // The forms tint every other row with the colour the reference desktop gives to
  // "inactive caption text": a pale blue that keeps black and blue text readable.
  QPalette pal = palette();
  pal.setColor(QPalette::AlternateBase, QColor(216, 228, 248));
  setPalette(pal);
}

TBrowse::~TBrowse() = default;

void TBrowse::SetDataset(xb::Dataset* ds) {
  ds_ = ds;
  all_ = false;
  selected_.clear();
  anchor_ = 0;
  cur_recno_ = 0;
  cur_row_ = 0;
  top_recno_ = 0;
  shown_.clear();
  if (Ready()) Place();
  UpdateVerticalBar();
  viewport()->update();
}

bool TBrowse::Ready() const { return ds_ != nullptr && ds_->active(); }

// ---------------------------------------------------------------- columns

TBrowseColumn* TBrowse::AddColumn(const QString& header, int width, Qt::Alignment alignment) {
  columns_.push_back(std::unique_ptr<TBrowseColumn>(new TBrowseColumn(this, header, width, alignment)));
  ColumnsChanged();
  return columns_.back().get();
}

TBrowseColumn* TBrowse::Column(int i) const {
  return i >= 0 && i < ColumnCount() ? columns_[static_cast<size_t>(i)].get() : nullptr;
}

int TBrowse::ColumnsWidth() const {
  int w = 0;
  for (const auto& c : columns_) {
    if (c->visible()) w += c->width();
  }
  return w;
}

void TBrowse::ColumnsChanged() {
  UpdateHorizontalBar();
  viewport()->update();
}

void TBrowse::SetImages(const QList<QPixmap>& images) {
  images_ = images;
  viewport()->update();
}

void TBrowse::SetAlternatingRowColors(bool on) {
  alternate_ = on;
  viewport()->update();
}

// ---------------------------------------------------------------- geometry

void TBrowse::SetHeaderHeight(int pixels) {
  header_height_ = pixels > 0 ? pixels : kHeaderHeight;
  viewport()->update();
}

void TBrowse::SetRowHeight(int pixels) {
  row_height_ = std::max(pixels, 0);
  viewport()->update();
}

int TBrowse::RowHeight() const {
  if (row_height_ > 0) return row_height_;
  // Room for the text with a pixel of air above and below, and for a 16 x 16 image.
  return std::max(QFontMetrics(font()).height() + 4, 18);
}

int TBrowse::RowCapacity() const {
  return std::max(0, (viewport()->height() - HeaderHeight()) / RowHeight());
}

int TBrowse::RowAt(const QPoint& viewport_pos) const {
  if (viewport_pos.y() < HeaderHeight() || viewport_pos.x() < 0 ||
      viewport_pos.x() >= viewport()->width()) {
    return -1;
  }
  const int row = (viewport_pos.y() - HeaderHeight()) / RowHeight();
  return row < static_cast<int>(shown_.size()) ? row : -1;
}

int TBrowse::CurrentRow() const {
  if (cur_recno_ == 0 || cur_row_ < 0 || cur_row_ >= static_cast<int>(shown_.size())) return -1;
  return cur_row_;
}

void TBrowse::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateHorizontalBar();
}

void TBrowse::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) viewport()->update();
}

// ---------------------------------------------------------------- scroll bars

void TBrowse::UpdateVerticalBar() {
  QScrollBar* bar = verticalScrollBar();
  // While the hand holds the slider it stays where the hand put it.
  if (bar->isSliderDown()) return;
  int value = 0;
  if (Ready()) {
    value = ds_->Eof() ? kScrollRange : qRound(ds_->RelativePosition() * kScrollRange);
  }
  const QSignalBlocker block(bar);
  bar->setValue(std::clamp(value, 0, kScrollRange));
}

void TBrowse::UpdateHorizontalBar() {
  QScrollBar* bar = horizontalScrollBar();
  const int w = viewport()->width();
  bar->setRange(0, std::max(0, ColumnsWidth() - w));
  bar->setPageStep(std::max(1, w));
  bar->setSingleStep(20);
}

void TBrowse::scrollContentsBy(int, int) {
  // Only the horizontal bar scrolls pixels; the vertical one moves the dataset.
  viewport()->update();
}

void TBrowse::VerticalAction(int action) {
  QScrollBar* bar = verticalScrollBar();
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: Down(); break;
    case QAbstractSlider::SliderSingleStepSub: Up(); break;
    case QAbstractSlider::SliderPageStepAdd: PageDown(); break;
    case QAbstractSlider::SliderPageStepSub: PageUp(); break;
    case QAbstractSlider::SliderToMinimum: GoTop(); break;
    case QAbstractSlider::SliderToMaximum: GoBottom(); break;
    case QAbstractSlider::SliderMove: {
      if (!Ready()) return;
      const uint32_t before = cur_recno_;
      const double pos = static_cast<double>(bar->sliderPosition()) / kScrollRange;
      ds_->GoRelative(pos);
      // The bar's ends are the order's ends: the top of the bar shows the first record
      // on the first row, the bottom the last on the last row.
      cur_row_ = qRound(pos * std::max(0, RowCapacity() - 1));
      top_recno_ = 0;
      cur_recno_ = ds_->Eof() ? 0 : ds_->RecNo();
      viewport()->update();
      if (cur_recno_ != before) emit CurrentChanged();
      return;  // the slider stays under the hand
    }
    default: return;
  }
  // The moves above set the bar from the dataset; the step Qt would add on top of it
  // must not land.
  bar->setSliderPosition(bar->value());
}

// ---------------------------------------------------------------- in line with the dataset

void TBrowse::Place() {
  if (ds_->Eof()) {
    if (cur_recno_ != 0) {
      cur_recno_ = 0;
      cur_row_ = static_cast<int>(shown_.size());
    }
    return;
  }
  const uint32_t r = ds_->RecNo();
  if (r == cur_recno_) return;
  auto it = std::find(shown_.begin(), shown_.end(), r);
  if (it != shown_.end()) {
    cur_row_ = static_cast<int>(it - shown_.begin());
  } else {
    cur_row_ = 0;
    top_recno_ = 0;
  }
  cur_recno_ = r;
}

void TBrowse::Moved(uint32_t before) {
  UpdateVerticalBar();
  viewport()->update();
  if (cur_recno_ != before) emit CurrentChanged();
}

bool TBrowse::CanShow(uint32_t recno) {
  ds_->GoTo(recno);
  if (ds_->Eof()) return false;
  // A record the view hides is stepped over both ways; one it shows is come back to.
  ds_->Skip(1);
  ds_->Skip(-1);
  return !ds_->Eof() && ds_->RecNo() == recno;
}

void TBrowse::LeaveHidden(uint32_t hidden) {
  const auto it = std::find(shown_.begin(), shown_.end(), hidden);
  if (it != shown_.end()) {
    const int at = static_cast<int>(it - shown_.begin());
    std::vector<int> order;
    for (int i = at + 1; i < static_cast<int>(shown_.size()); ++i) order.push_back(i);
    for (int i = at - 1; i >= 0; --i) order.push_back(i);
    for (int i : order) {
      const uint32_t r = shown_[static_cast<size_t>(i)];
      if (r == hidden || !CanShow(r)) continue;
      // The hidden row leaves the screen, so the rows below it move up by one.
      cur_row_ = i > at ? i - 1 : i;
      cur_recno_ = r;
      return;
    }
  }
  // Nothing on the screen can be shown: the next record of the order, or the last.
  ds_->GoTo(hidden);
  ds_->Skip(1);
  if (ds_->Eof()) ds_->Skip(-1);
  top_recno_ = 0;
  cur_row_ = 0;
  cur_recno_ = ds_->Eof() ? 0 : ds_->RecNo();
}

void TBrowse::Refresh() {
  if (!Ready()) {
    viewport()->update();
    return;
  }
  const uint32_t before = cur_recno_;
  ds_->Refresh();
  PruneSelection();
  if (!ds_->Eof()) {
    const uint32_t r = ds_->RecNo();
    if (!CanShow(r)) {
      LeaveHidden(r);
    } else {
      Place();
    }
  } else {
    Place();
  }
  Moved(before);
}

void TBrowse::Sync() {
  if (!Ready()) {
    viewport()->update();
    return;
  }
  const uint32_t before = cur_recno_;
  Place();
  Moved(before);
}

void TBrowse::RefreshAll() { Refresh(); }

// ---------------------------------------------------------------- other seats' writes

uint64_t TBrowse::Stamp() {
  uint64_t stamp = Ready() ? ds_->ChangeStamp() : 0;
  for (xb::Dataset* d : watched_) {
    if (d != nullptr && d->active()) stamp = stamp * 31 + d->ChangeStamp();
  }
  return stamp;
}

void TBrowse::WatchAlso(xb::Dataset* ds) {
  if (ds != nullptr && std::find(watched_.begin(), watched_.end(), ds) == watched_.end()) {
    watched_.push_back(ds);
  }
}

bool TBrowse::OutsideChanged() {
  if (Stamp() != seen_stamp_) return true;
  if (!Ready()) return false;
  // Changes to fields no tag holds (a state, a mark) move no counter: the rows on the
  // screen are read again, through the table's view.
  xb::DbfTable* table = ds_->dbf();
  std::string rec;
  for (size_t i = 0; i < shown_.size() && i < seen_records_.size(); ++i) {
    if (!table->ReadRecord(shown_[i], &rec).ok() || rec != seen_records_[i]) return true;
  }
  return false;
}

void TBrowse::SetLive(int interval_ms) {
  if (interval_ms <= 0) {
    delete live_;
    live_ = nullptr;
    return;
  }
  if (live_ != nullptr) {
    live_->SetInterval(interval_ms);
    return;
  }
  live_ = new TLiveWatch(
      this, [this] { return OutsideChanged() || (also_changed_ && also_changed_()); },
      [this] {
        Refresh();
        emit OutsideRefreshed();
      },
      interval_ms);
}

void TBrowse::SetCurrentAsTop() {
  if (!Ready()) return;
  const uint32_t before = cur_recno_;
  cur_recno_ = ds_->Eof() ? 0 : ds_->RecNo();
  cur_row_ = 0;
  top_recno_ = 0;
  Moved(before);
}
