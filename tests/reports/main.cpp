// The report library's tests run on Qt's offscreen platform, with every
// routine registered by name as the program registers them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/common.h"
#include "data/data.h"
#include "dbf/engine.h"
#include "kit/app.h"
#include "reports/reports.h"
#include "shell/script_runner.h"
#include "shell/shell_functions.h"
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
  shell::register_shell_functions();
  shell::init_scripts();
  reports::init_reports();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
