// The inventory's tests run on Qt's offscreen platform with the routines
// registered as the program registers them.
#include <gtest/gtest.h>

#include "accounting/accounting.h"
#include "inventory/inventory.h"
#include "program_layers.h"

int main(int argc, char** argv) {
  testsupport::start_program_layers();
  accounting::init_accounting();
  inventory::init_inventory();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
