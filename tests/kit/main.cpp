// The kit's tests run on Qt's offscreen platform, whatever the machine has.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/app.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  kit::ensure_app();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
