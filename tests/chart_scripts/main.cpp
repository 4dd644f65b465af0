// The installation's chart scripts run by the real script runner, on
// Qt's offscreen platform, with every routine registered as the program
// registers them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "accounting/accounting.h"
#include "common/common.h"
#include "data/data.h"
#include "dbf/engine.h"
#include "kit/app.h"
#include "shell/script_runner.h"
#include "ui/ui.h"
#include "xbase/runtime.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  kit::ensure_app();
  xb::init_runtime();
  dbf::init_engine();
  ui::init_ui();
  common::init_common();
  data::init_data();
  accounting::init_accounting();
  shell::init_scripts();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
