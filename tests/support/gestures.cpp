#include "gestures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

namespace jtest {

void Activa(QWidget* oControl) {
  QWidget* oWindow = oControl->window();
  if (QApplication::activeWindow() == oWindow) return;
  oWindow->activateWindow();
  EXPECT_TRUE(QTest::qWaitFor([oWindow] { return QApplication::activeWindow() == oWindow; }));
}

void Pulsa(QWidget* oControl) {
  // A notice the dialog showed gives the activation back to it a moment later; the
  // user clicks once it has.
  Activa(oControl);
  QTest::mouseClick(oControl, Qt::LeftButton);
}

void Sobre(QWidget* oControl, const QPoint& oPunto) {
  QMouseEvent oMove(QEvent::MouseMove, QPointF(oPunto), QPointF(oControl->mapToGlobal(oPunto)),
                    Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(oControl, &oMove);
}

void Escribe(QLineEdit* oCampo, const QString& cTexto) {
  Pulsa(oCampo);
  // The field selects its text once the click that brought the focus is over.
  QApplication::processEvents();
  Activa(oCampo);
  QWidget* oFoco = QApplication::focusWidget();
  ASSERT_NE(oFoco, nullptr);
  if (cTexto.isEmpty()) {
    QTest::keyClick(oFoco, Qt::Key_Delete);
  } else {
    QTest::keyClicks(oFoco, cTexto);
  }
}

}  // namespace jtest
