// Moving the grid's cursor, which is the dataset's record: keys, mouse and wheel.
// Every move is a Skip from the current record; the screen row follows so that the
// current row stays in view.
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "dataset/dataset.h"
#include "qt/browse.h"

void TBrowse::Move(long n) {
  if (!Ready()) return;
  const uint32_t before = cur_recno_;
  Place();
  Step(n, before);
}

void TBrowse::Step(long n, uint32_t before) {
  const long moved = ds_->Skip(n);
  // Skip runs past the last record to Eof; the cursor stays on the last one.
  if (ds_->Eof()) ds_->Skip(-1);
  const long last_row = std::max(0, RowCapacity() - 1);
  cur_row_ = static_cast<int>(std::clamp<long>(cur_row_ + moved, 0, last_row));
  cur_recno_ = ds_->Eof() ? 0 : ds_->RecNo();
  Moved(before);
}

void TBrowse::Up() { Move(-1); }
void TBrowse::Down() { Move(1); }

void TBrowse::PageDown() {
  if (!Ready()) return;
  const uint32_t before = cur_recno_;
  const int n = std::max(1, RowCapacity());
  Place();
  const long moved = ds_->Skip(n);
  if (ds_->Eof()) ds_->Skip(-1);
  // A whole screen on, the row keeps its place; short of it, the order ended and its
  // last record goes to the bottom row. Near the end the row moves down as far as the
  // records below it fall short, so the screen stays full.
  if (moved < n) {
    cur_row_ = n - 1;
  } else if (cur_row_ < n - 1) {
    const uint32_t here = ds_->RecNo();
    const long wanted = n - 1 - cur_row_;
    const long below = ds_->Skip(wanted);
    ds_->GoTo(here);
    if (below < wanted) cur_row_ = static_cast<int>(n - 1 - below);
  }
  top_recno_ = 0;
  cur_recno_ = ds_->Eof() ? 0 : ds_->RecNo();
  Moved(before);
}

void TBrowse::PageUp() {
  if (!Ready()) return;
  const uint32_t before = cur_recno_;
  const int n = std::max(1, RowCapacity());
  Place();
  const long moved = ds_->Skip(-n);
  if (-moved < n) cur_row_ = 0;
  top_recno_ = 0;
  cur_recno_ = ds_->Eof() ? 0 : ds_->RecNo();
  Moved(before);
}

void TBrowse::GoTop() {
  if (!Ready()) return;
  const uint32_t before = cur_recno_;
  ds_->GoTop();
  cur_row_ = 0;
  top_recno_ = 0;
  cur_recno_ = ds_->Eof() ? 0 : ds_->RecNo();
  Moved(before);
}

void TBrowse::GoBottom() {
  if (!Ready()) return;
  const uint32_t before = cur_recno_;
  ds_->GoBottom();
  cur_row_ = std::max(0, RowCapacity() - 1);
  top_recno_ = 0;
  cur_recno_ = ds_->Eof() ? 0 : ds_->RecNo();
  Moved(before);
}

void TBrowse::GoRow(int row) {
  if (!Ready()) return;
  const uint32_t before = cur_recno_;
  Place();
  Step(row - cur_row_, before);
}

void TBrowse::GoPageTop() { GoRow(0); }

void TBrowse::GoPageBottom() {
  if (!shown_.empty()) GoRow(static_cast<int>(shown_.size()) - 1);
}

// ---------------------------------------------------------------- events

bool TBrowse::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int row = RowAt(help->pos());
    const QString tip = RowToolTip(row);
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      // The row's rectangle: moving along the row keeps the tip, leaving it hides it.
      const int h = RowHeight();
      const QRect area(0, HeaderHeight() + row * h, viewport()->width(), h);
      QToolTip::showText(help->globalPos(), tip, viewport(), area);
    }
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void TBrowse::keyPressEvent(QKeyEvent* event) {
  if (key_handler_ && key_handler_(event)) {
    event->accept();
    return;
  }
  if (SelectKey(event)) {
    event->accept();
    return;
  }
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  QScrollBar* hbar = horizontalScrollBar();
  switch (event->key()) {
    case Qt::Key_Up: Up(); break;
    case Qt::Key_Down: Down(); break;
    case Qt::Key_PageUp: ctrl ? GoTop() : PageUp(); break;
    case Qt::Key_PageDown: ctrl ? GoBottom() : PageDown(); break;
    case Qt::Key_Home: ctrl ? GoTop() : GoPageTop(); break;
    case Qt::Key_End: ctrl ? GoBottom() : GoPageBottom(); break;
    case Qt::Key_Left: hbar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: hbar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    default:
      // Not a grid key: the form's own key handling gets it.
      event->ignore();
      return;
  }
  event->accept();
}

void TBrowse::mousePressEvent(QMouseEvent* event) {
  const Qt::MouseButton button = event->button();
  if (button != Qt::LeftButton && button != Qt::RightButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const QPoint pos = event->position().toPoint();
  const int row = RowAt(pos);
  if (button == Qt::LeftButton) {
    SelectClick(row, event->modifiers());
  } else if (row >= 0) {
    // The menu of a row within the selection acts on the selection; any other row's
    // on that row alone.
    if (!IsSelected(shown_[static_cast<size_t>(row)])) ClearSelection();
    GoRow(row);
  }
  if (button == Qt::RightButton && row >= 0) emit RightButtonDown(row, pos);
  event->accept();
}

void TBrowse::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    event->setAccepted(event->button() == Qt::LeftButton);
    return;
  }
  const QPoint pos = event->position().toPoint();
  emit ContextMenu(event->globalPosition().toPoint(), pos, RowAt(pos));
  event->accept();
}

void TBrowse::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  const int row = RowAt(event->position().toPoint());
  if (row >= 0) {
    GoRow(row);
    emit DoubleClicked(row);
  }
  event->accept();
}

void TBrowse::contextMenuEvent(QContextMenuEvent* event) {
  // The mouse's menu is opened on the right button's release (see above), wherever the
  // platform sends this event; only the keyboard's menu key is answered here.
  if (event->reason() == QContextMenuEvent::Keyboard) {
    const int row = CurrentRow();
    const QPoint pos(8, HeaderHeight() + std::max(0, row) * RowHeight() + RowHeight() / 2);
    emit ContextMenu(viewport()->mapToGlobal(pos), pos, row);
  }
  event->accept();
}

void TBrowse::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  if (delta.x() != 0 && delta.y() == 0) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x() / 4);
    event->accept();
    return;
  }
  // Three records a notch; touch pads send fractions of a notch, which add up.
  wheel_rest_ += delta.y();
  const int notches = wheel_rest_ / 120;
  wheel_rest_ -= notches * 120;
  if (notches != 0) Move(-3L * notches);
  event->accept();
}
