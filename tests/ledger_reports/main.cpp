// The ledger reports' tests run the reports through the real report runner
// on Qt's offscreen platform, with every routine registered by name as the
// program registers them.
#include <gtest/gtest.h>

#include "accounting/accounting.h"
#include "program_layers.h"
#include "reports/runner/reports.h"
#include "runner/script_runner.h"
#include "shell/shell_functions.h"

int main(int argc, char** argv) {
  testsupport::start_program_layers();
  shell::register_shell_functions();
  runner::init_scripts();
  reports::init_reports();
  accounting::init_accounting();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
