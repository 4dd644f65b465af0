// The chart's tests run on Qt's offscreen platform with the routines
// registered as the program registers them.
//
// Started as `test_chart --hold-lock TABLE FOLDER`, the program is instead
// another terminal holding TABLE's file lock: locked, it creates
// FOLDER/ready and keeps the lock until FOLDER/go exists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "accounting/accounting.h"
#include "chart/chart_folder.h"
#include "dbf/workareas.h"
#include "program_layers.h"
#include "xbase/functions.h"

namespace {

int hold_lock(const std::string& table, const std::string& folder) {
  dbf::WorkArea& w = dbf::workareas().open(table, "HOLD", {true});
  if (!w.lock_file()) return 1;
  std::FILE* ready = std::fopen((folder + "/ready").c_str(), "w");
  if (ready) std::fclose(ready);
  while (::access((folder + "/go").c_str(), F_OK) != 0) ::usleep(1000);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  testsupport::start_program_layers();
  accounting::init_accounting();
  charttest::hook_installation_scripts = true;
  if (argc == 4 && std::strcmp(argv[1], "--hold-lock") == 0) return hold_lock(argv[2], argv[3]);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
