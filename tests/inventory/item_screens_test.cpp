// The item master's paged list and the rebuild of its code index.
#include <gtest/gtest.h>

#include <filesystem>

#include "dbf/workareas.h"
#include "inventory/item_folder.h"
#include "inventory/item_card.h"
#include "inventory/item_screens.h"
#include "inventory/item_tables.h"
#include "kit/scripted_user.h"

namespace {

using inventorytest::ItemTest;

TEST_F(ItemTest, TheListShowsEachItemWithItsLocationAndPriceA) {
  open_items();
  kit::ScriptedUser user;
  user.on_title("Fichas de Inventario")
      .see("Cod. Artículo   Descripción")
      .see("A001            TORNILLO HEXAGONAL 1/2")
      .see("500.00")
      .see("KIT TORNILLO Y TUERCA")
      .press("&Aceptar");
  inventory::ZQLSTINV();
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(ItemTest, TheCodeIndexIsRebuiltAndTheOtherOrdersWaitForTheNextOpening) {
  open_items();
  inventory::BORRINDINV();
  EXPECT_TRUE(std::filesystem::exists(folder.file("PRUEBA/ZQDFINX1.CDX")));
  for (const char* bag : {"PRUEBA/ZQDFINX2.CDX", "PRUEBA/ZQDFINX3.CDX"})
    EXPECT_FALSE(std::filesystem::exists(folder.file(bag))) << bag;
  // The next opening builds them again, and the code order finds an item.
  ASSERT_TRUE(inventory::open_item_master());
  EXPECT_TRUE(std::filesystem::exists(folder.file("PRUEBA/ZQDFINX2.CDX")));
  EXPECT_EQ(inventory::find_item("k001"), 3u);
}

}  // namespace

namespace {

// The search asks again after a code that is not there; a found code puts
// the grid's table on the item.
TEST_F(ItemTest, TheSearchAsksAgainUntilTheCodeIsFound) {
  open_items();
  kit::ScriptedUser user;
  user.on("LEER_DATOS").see("Código a buscar").set(101, "z999").press("C&ontinuar");
  user.on("LEER_DATOS").set(101, "a002").press("C&ontinuar");
  inventory::ZQBUSINV();
  EXPECT_TRUE(user.done()) << user.report();
  dbf::WorkArea* m = dbf::workareas().area(dbf::workareas().find_alias("DFAINV"));
  EXPECT_EQ(m->recno(), 2u);
}

}  // namespace
