// The posting picker and the journal entry run on Qt's offscreen platform
// with the routines registered as the program registers them (the real
// picker, unlike the posting tests).
//
// Started as `test_accounting_entry --save FOLDER`, the program is instead
// a second terminal that saves one "NT" voucher in the company FOLDER/EMP.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "accounting/accounting.h"
#include "accounting_entry/entry_folder.h"
#include "common/common.h"
#include "data/data.h"
#include "dbf/engine.h"
#include "kit/app.h"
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
  if (argc == 3 && std::strcmp(argv[1], "--save") == 0) return entrytest::save_as_second_terminal(argv[2]);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
