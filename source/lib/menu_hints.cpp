#include "lib/menu_hints.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>

namespace {

class THintFilter : public QObject {
 public:
  // The status bar is kept, not the window: a menu bar hidden while its main window is
  // being destroyed still reaches the filter, and the window is no main window then.
  explicit THintFilter(QMainWindow* oMain) : QObject(oMain), oStatus(oMain->statusBar()) {}

  bool eventFilter(QObject* oWatched, QEvent* oEvent) override {
    if (oEvent->type() == QEvent::MouseMove) {
      const QPoint oPos = static_cast<QMouseEvent*>(oEvent)->position().toPoint();
      QAction* oAction = nullptr;
      if (auto* oMenu = qobject_cast<QMenu*>(oWatched)) {
        oAction = oMenu->actionAt(oPos);
      } else if (auto* oBar = qobject_cast<QMenuBar*>(oWatched)) {
        oAction = oBar->actionAt(oPos);
      }
      Muestra(oAction != nullptr && !oAction->isSeparator() ? oAction->statusTip() : QString());
    } else if (oEvent->type() == QEvent::Hide && qobject_cast<QMenu*>(oWatched) != nullptr) {
      Muestra(QString());
    } else if ((oEvent->type() == QEvent::Leave || oEvent->type() == QEvent::Hide) &&
               qobject_cast<QMenuBar*>(oWatched) != nullptr) {
      // The mouse left the bar, or its window closed: the hint of a bar's item would
      // otherwise stay in the main window's status bar for good.
      Muestra(QString());
    }
    return false;
  }

 private:
  void Muestra(const QString& cHint) {
    if (oStatus != nullptr && oStatus->currentMessage() != cHint) oStatus->showMessage(cHint);
  }

  QPointer<QStatusBar> oStatus;
};

const QString kNombre = QStringLiteral("oMenuHints");

// One watcher per main window.
QObject* Filtro(QMainWindow* oMain) {
  if (QObject* oFilter = oMain->findChild<QObject*>(kNombre, Qt::FindDirectChildrenOnly)) {
    return oFilter;
  }
  auto* oFilter = new THintFilter(oMain);
  oFilter->setObjectName(kNombre);
  return oFilter;
}

}  // namespace

void INSTALLMENUHINTS(QMainWindow* oMain, QMenu* oMenu) {
  oMenu->installEventFilter(Filtro(oMain));
  for (QAction* oAction : oMenu->actions()) {
    if (oAction->menu() != nullptr) INSTALLMENUHINTS(oMain, oAction->menu());
  }
}

void INSTALLMENUHINTS(QMainWindow* oMain, QMenuBar* oMenuBar) {
  oMenuBar->setMouseTracking(true);
  oMenuBar->installEventFilter(Filtro(oMain));
  for (QAction* oAction : oMenuBar->actions()) {
    if (oAction->menu() != nullptr) INSTALLMENUHINTS(oMain, oAction->menu());
  }
}

void INSTALLMENUHINTS(QMenuBar* oMenuBar) {
  if (oMenuBar == nullptr) return;
  // The window's owners, nearest first: a viewer opened from a tool window opened from
  // the main window reaches the main window.
  for (QWidget* w = oMenuBar->window()->parentWidget(); w != nullptr;
       w = w->window()->parentWidget()) {
    auto* oMain = qobject_cast<QMainWindow*>(w->window());
    if (oMain == nullptr) continue;
    // statusBar() would make one: only a window that shows one takes the hints.
    if (oMain->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) continue;
    INSTALLMENUHINTS(oMain, oMenuBar);
    return;
  }
}
