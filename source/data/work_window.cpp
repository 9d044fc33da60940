/*
 * Keeps a maintenance window on screen until the work itself calls Cierra. lCerrando gates
 * closeEvent, an empty reject ignores Escape, and Repinta lets paints through between steps.
 */
#include "data/work_window.h"

#include <QCloseEvent>
#include <QCoreApplication>

TFrmTrabajo::TFrmTrabajo(QWidget* oParent) : QDialog(oParent) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void TFrmTrabajo::Cierra() {
  lCerrando = true;
  // reject is ours and does nothing; done() hides the window.
  done(QDialog::Accepted);
}

void TFrmTrabajo::reject() {}

void TFrmTrabajo::closeEvent(QCloseEvent* oEvent) {
  if (lCerrando) {
    QDialog::closeEvent(oEvent);
  } else {
    oEvent->ignore();
  }
}

void TFrmTrabajo::Repinta() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  Repintado();
}
