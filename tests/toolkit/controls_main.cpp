// Runs the toolkit tests headless: the platform draws off screen and Application is ready before
// the first test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/toolkit/Forms.h"
#include "platform/toolkit/TypInfo.h"

using namespace qf;

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  Application->Initialize(argc, argv);
  RegisterToolkitClasses();
  int Result = RUN_ALL_TESTS();
  Application->Finalize();
  return Result;
}
