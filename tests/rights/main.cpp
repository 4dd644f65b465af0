// The rights tests register every business area as the program does, so
// each routine a script may call by name is there to be refused.
#include <gtest/gtest.h>

#include "accounting/accounting.h"
#include "cards/cards.h"
#include "inventory/inventory.h"
#include "pos/pos.h"
#include "program_layers.h"
#include "purchases/purchases.h"
#include "sales/sales.h"

int main(int argc, char** argv) {
  testsupport::start_program_layers();
  accounting::init_accounting();
  inventory::init_inventory();
  cards::init_cards();
  sales::init_sales();
  purchases::init_purchases();
  pos::init_pos();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
