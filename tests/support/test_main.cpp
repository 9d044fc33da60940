/*
 * Runs a requested seat and exits; otherwise runs the Google Test tests.
 */
#include <gtest/gtest.h>

#include "seat.h"

int main(int argc, char** argv) {
  jtest::SetSelfPath(argv[0]);
  int code = 0;
  if (jtest::RunSeatIfRequested(argc, argv, &code)) return code;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
