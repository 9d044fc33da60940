/*
 * Builds picture paths in the JORNEL_SCREENS folder and grabs the whole screen a widget is on into
 * them.
 */
#include "screens.h"

#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace jtest {

QString ScreenFile(const char* file) {
  return QDir(qEnvironmentVariable("JORNEL_SCREENS")).filePath(QString::fromUtf8(file));
}

void Shoot(QWidget* any, const char* file) {
  QTest::qWait(250);
  EXPECT_TRUE(any->screen()->grabWindow(0).save(ScreenFile(file))) << file;
}

}  // namespace jtest
