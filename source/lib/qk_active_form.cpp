/*
 * Returns Qt's active window, else the first visible top-level QMainWindow, else nullptr.
 */
#include "lib/qk_active_form.h"

#include <QApplication>
#include <QMainWindow>

QWidget* QKGETACTIVEFORM() {
  if (QWidget* oActive = QApplication::activeWindow()) return oActive;
  for (QWidget* oTop : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMainWindow*>(oTop) != nullptr && oTop->isVisible()) return oTop;
  }
  return nullptr;
}
