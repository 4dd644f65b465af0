// The routines that keep a table across a script or a hook, each with a
// script that tries to close the table under it. Registered as the program
// registers them, but for the supervisor's approval, whose stand-in here
// runs the test's script (held_tables_test.cpp). CI builds this program
// under AddressSanitizer too (scripts/test.sh): a table freed under its
// routine is a report there.
#include <gtest/gtest.h>

#include "accounting/accounting.h"
#include "cards/cards.h"
#include "held_tables.h"
#include "inventory/inventory.h"
#include "program_layers.h"
#include "sales/sales.h"
#include "xbase/functions.h"

int main(int argc, char** argv) {
  testsupport::start_program_layers();
  heldtest::register_supervisor_stand_in();
  accounting::init_accounting();
  inventory::init_inventory();
  cards::init_cards();
  sales::init_sales();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
