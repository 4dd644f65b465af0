// The posting picker and the journal entry run on Qt's offscreen platform
// with the routines registered as the program registers them (the real
// picker, unlike the posting tests).
//
// Started as `test_accounting_entry --save FOLDER`, the program is instead
// a second terminal that saves one "NT" voucher in the company FOLDER/EMP;
// as `test_accounting_entry --save-killed FOLDER K HOW`, a save there killed
// at its K-th file write; as `test_accounting_entry --save-power FOLDER
// HOW`, a save there followed by a power cut (entry_folder.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "accounting/accounting.h"
#include "accounting_entry/entry_folder.h"
#include "program_layers.h"

int main(int argc, char** argv) {
  testsupport::start_program_layers();
  accounting::init_accounting();
  if (argc == 3 && std::strcmp(argv[1], "--save") == 0) return entrytest::save_as_second_terminal(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--save-power") == 0) return entrytest::save_then_power_cut(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], "--save-killed") == 0)
    return entrytest::save_killed_at_write(argv[2], std::atoi(argv[3]), argv[4]);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
