// Shows other seats' writes without any input: a coarse timer asks a window whether
// what it shows has changed under it and, when it has, lets it show it again.
//
// The question must be cheap when nothing changed (the checks read the index files'
// change counters and the records on screen through the files' shared views, so an
// idle program makes no system call and does no work worth measuring). The watch
// ticks only while its window is visible, and leaves the window alone while a modal
// dialog over it or a pop-up menu is open: an editor or a question is never disturbed,
// and the change shows at the first tick after it closes.
#pragma once

#include <QBasicTimer>
#include <QObject>
#include <functional>

class QWidget;

class TLiveWatch : public QObject {
  Q_OBJECT

 public:
  // About the time a user waits before wondering.
  static constexpr int kDefaultInterval = 1500;

  // `changed` tells whether the window must show things again, `refresh` does it.
  // The watch belongs to `owner` and follows its visibility.
  TLiveWatch(QWidget* owner, std::function<bool()> changed, std::function<void()> refresh,
             int interval_ms = kDefaultInterval);

  int interval() const { return interval_; }
  void SetInterval(int interval_ms);
  bool active() const { return timer_.isActive(); }

  // One tick now: false when the window is left alone (hidden, or under a modal
  // dialog or pop-up) or nothing changed; true when it was refreshed.
  bool Tick();
  // Whether a tick now would leave the window alone.
  bool Held() const;

  // Ticks done and refreshes made since the watch was made, for tests.
  int ticks() const { return ticks_; }
  int refreshes() const { return refreshes_; }

 protected:
  void timerEvent(QTimerEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Follow();

  QWidget* owner_;
  std::function<bool()> changed_;
  std::function<void()> refresh_;
  int interval_;
  QBasicTimer timer_;
  int ticks_ = 0;
  int refreshes_ = 0;
};
