// The main of test programs that drive real widgets: offscreen unless a platform is chosen, and
// the application finalised while the platform is still whole.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/toolkit/Forms.h"

using namespace qf;

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  Application->Initialize(argc, argv);
  const int Result = RUN_ALL_TESTS();
  Application->Finalize();
  return Result;
}
