// The application's busy mark (the wait cursor) for the length of a long task. It can
// be cleared early, before a message is shown, and is cleared only once.
#pragma once

#include <QCursor>
#include <QGuiApplication>

class TBusyMark {
 public:
  TBusyMark() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyMark() { Clear(); }
  TBusyMark(const TBusyMark&) = delete;
  TBusyMark& operator=(const TBusyMark&) = delete;

  void Clear() {
    if (!lSet) return;
    lSet = false;
    QGuiApplication::restoreOverrideCursor();
  }

 private:
  bool lSet = true;
};
