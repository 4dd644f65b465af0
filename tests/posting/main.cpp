// The commercial posting's tests run on Qt's offscreen platform with the
// routines registered as the program registers them.
#include <gtest/gtest.h>

#include "accounting/accounting.h"
#include "cards/cards.h"
#include "inventory/inventory.h"
#include "pos/pos.h"
#include "posting/posting.h"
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
  posting::init_posting();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
