#include "qt/live_watch.h"

#include <QApplication>
#include <QEvent>
#include <QTimerEvent>
#include <QWidget>

TLiveWatch::TLiveWatch(QWidget* owner, std::function<bool()> changed,
                       std::function<void()> refresh, int interval_ms)
    : QObject(owner),
      owner_(owner),
      changed_(std::move(changed)),
      refresh_(std::move(refresh)),
      interval_(interval_ms > 0 ? interval_ms : kDefaultInterval) {
  owner_->installEventFilter(this);
  Follow();
}

void TLiveWatch::SetInterval(int interval_ms) {
  interval_ = interval_ms > 0 ? interval_ms : kDefaultInterval;
  timer_.stop();
  Follow();
}

void TLiveWatch::Follow() {
  // A hidden window shows nothing that could be stale: no timer, no wake-ups.
  const bool want = owner_->isVisible();
  if (want && !timer_.isActive()) {
    // Coarse: the wake-ups may be bunched with others the system has anyway.
    timer_.start(interval_, Qt::CoarseTimer, this);
  } else if (!want && timer_.isActive()) {
    timer_.stop();
  }
}

bool TLiveWatch::Held() const {
  if (!owner_->isVisible()) return true;
  if (QApplication::activePopupWidget() != nullptr) return true;
  // A modal dialog of the window's own (a picker) is the window itself; any other
  // one is over it.
  const QWidget* modal = QApplication::activeModalWidget();
  return modal != nullptr && modal != owner_->window();
}

bool TLiveWatch::Tick() {
  ++ticks_;
  if (Held() || !changed_()) return false;
  ++refreshes_;
  refresh_();
  return true;
}

void TLiveWatch::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_.timerId()) {
    QObject::timerEvent(event);
    return;
  }
  Tick();
}

bool TLiveWatch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == owner_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
    Follow();
  }
  return QObject::eventFilter(watched, event);
}
