// The screen pieces' tests run on Qt's offscreen platform, with every
// routine registered by name as the program registers them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dbf/engine.h"
#include "every_right.h"
#include "kit/app.h"
#include "ui/ui.h"
#include "xbase/runtime.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  kit::ensure_app();
  xb::init_runtime();
  dbf::init_engine();
  ui::init_ui();
  testsupport::log_in_with_every_right();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
