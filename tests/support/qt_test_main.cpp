// main() for tests that need a QApplication (widgets, fonts, printing). They run on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>

#include <gtest/gtest.h>

#include "seat.h"

int main(int argc, char** argv) {
  jtest::SetSelfPath(argv[0]);
  int code = 0;
  if (jtest::RunSeatIfRequested(argc, argv, &code)) return code;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
