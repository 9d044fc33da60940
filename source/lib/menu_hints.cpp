#include "shell/menu_hints.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>

namespace {

class THintFilter : public QObject {
 public:
  explicit THintFilter(QMainWindow* oMain) : QObject(oMain), oMain(oMain) {}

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
    }
    return false;
  }

 private:
  void Muestra(const QString& cHint) {
    QStatusBar* oBar = oMain->statusBar();
    if (oBar->currentMessage() != cHint) oBar->showMessage(cHint);
  }

  QMainWindow* oMain;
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
