// Pictures for people to look at. Screenshot tests run only when JORNEL_SCREENS names
// a folder for the pictures, under a real display (QT_QPA_PLATFORM=xcb with Xvfb) so
// that popups and dialogs are on them.
#pragma once

#include <gtest/gtest.h>

#include <QString>

class QWidget;

#define JTEST_REQUIRE_SCREENS()                                                    \
  do {                                                                            \
    if (qEnvironmentVariableIsEmpty("JORNEL_SCREENS")) {                          \
      GTEST_SKIP() << "set JORNEL_SCREENS to a folder to get the pictures";       \
    }                                                                             \
  } while (0)

namespace jtest {

// The path of a picture in the JORNEL_SCREENS folder.
QString ScreenFile(const char* file);
// Lets the windows paint, then saves the whole screen that `any` is on.
void Shoot(QWidget* any, const char* file);

}  // namespace jtest
