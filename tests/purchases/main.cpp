// The purchase tests run on Qt's offscreen platform with the routines
// registered as the program registers them, each test from the same
// variables.
#include <gtest/gtest.h>

#include "accounting/accounting.h"
#include "cards/cards.h"
#include "inventory/inventory.h"
#include "program_layers.h"
#include "purchases/purchases.h"
#include "sales/routine_state.h"
#include "sales/sales.h"

int main(int argc, char** argv) {
  testsupport::start_program_layers();
  accounting::init_accounting();
  inventory::init_inventory();
  cards::init_cards();
  sales::init_sales();
  purchases::init_purchases();
  testing::InitGoogleTest(&argc, argv);
  auto* routine_state = new salestest::RoutineStatePerTest;
  routine_state->keep_starting_publics();
  testing::UnitTest::GetInstance()->listeners().Append(routine_state);  // gtest owns it
  return RUN_ALL_TESTS();
}
