// The data layer's tests (table access, companies) run on Qt's offscreen
// platform, with every routine registered by name as the program registers
// them, and with a second process (OtherTerminal) that holds tables and locks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "data/companies.h"
#include "data/data.h"
#include "dbf/engine.h"
#include "every_right.h"
#include "killed_period.h"
#include "kit/app.h"
#include "other_terminal.h"
#include "program_layers.h"
#include "ui/ui.h"
#include "xbase/runtime.h"

int main(int argc, char** argv) {
  const bool killed_period = argc == 4 && std::strcmp(argv[1], "--make-period-killed") == 0;
  if (!killed_period) datatest::OtherTerminal::start();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  kit::ensure_app();
  xb::init_runtime();
  ui::init_ui();
  dbf::init_engine();
  testsupport::init_shared_helpers();
  data::init_data();
  data::init_companies();
  testsupport::log_in_with_every_right();
  if (killed_period) return datatest::make_period_killed_at_write(argv[2], std::atoi(argv[3]));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
