// The installation's chart scripts run by the real script runner, on
// Qt's offscreen platform, with every routine registered as the program
// registers them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "accounting/accounting.h"
#include "program_layers.h"
#include "runner/script_runner.h"

int main(int argc, char** argv) {
  testsupport::start_program_layers();
  accounting::init_accounting();
  runner::init_scripts();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
