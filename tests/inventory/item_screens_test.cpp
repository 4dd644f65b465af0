// The item master's paged list and the rebuild of its code index.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/area_reindex.h"
#include "data/periods.h"
#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf/workareas.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"
#include "inventory/item_folder.h"
#include "inventory/item_card.h"
#include "inventory/item_screens.h"
#include "inventory/item_tables.h"
#include "kit/scripted_user.h"

namespace {

using inventorytest::ItemTest;
using xb::Value;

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

namespace {

// The inventory tables' paths as the program has them: it declares the
// table-path publics at start-up and the catalogue and period scripts
// assign them.
void catalogue_paths() {
  for (const char* v : {"ZQDFAINV", "ZQDFINX1", "ZQDFINX2", "ZQDFINX3", "ZQDFIBX1", "ZQDAAINV", "ZQDAAINX", "ZQDAABOD",
                        "ZQDABOX1", "ZQCOMINV", "ZQCOINX1", "ZQCOINX2", "GRUPROD", "GRUPRODX", "ZQPDTINV", "ZQPDINX1",
                        "ZQTRAINV", "ZQTRINX1", "ZQTRINX2", "ZQTRINX3", "ZQTRINX4", "ZQTRINX7"})
    xb::declare_public(v);
  data::ZQINARC();
  data::ZQINPER();  // the catalogue calls it by name; these test layers do not register it
}

// The area's reindex, through the catalogue's paths and the installation's
// task script, builds every inventory bag of the current period again.
TEST_F(ItemTest, TheInventoryReindexBuildsTheAreasBags) {
  catalogue_paths();
  const char* bags[] = {"ZQDFINX1.CDX", "ZQDFINX2.CDX", "ZQDFINX3.CDX", "ZQDFIBX1.CDX", "ZQDAAINX.01",
                        "ZQDABOX1.01",  "ZQCOINX1.CDX", "ZQCOINX2.CDX", "GRUPRODX.CDX", "ZQTRINX1.01",
                        "ZQTRINX2.01",  "ZQTRINX3.01",  "ZQTRINX4.01",  "ZQTRINX7.01"};
  for (const char* bag : bags) std::filesystem::remove(folder.file(std::string("PRUEBA/") + bag));
  dbf::workareas().close_all();
  xb::call_function("ZQNTXINV");
  for (const char* bag : bags) EXPECT_TRUE(std::filesystem::exists(folder.file(std::string("PRUEBA/") + bag))) << bag;
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// A stock table left with a row its bag does not key (appended without the
// bag open) and so a second row for the same item, as an archive's stock
// script makes when its seek misses the first: the area's reindex rebuilds
// the bag, adds the second row into the first warehouse by warehouse, and
// tells the user both.
TEST_F(ItemTest, TheInventoryReindexMendsAStockTableWithUnkeyedAndRepeatedRows) {
  catalogue_paths();
  const std::string stock = folder.file("PRUEBA/ZQDAABOD.01"), bag = folder.file("PRUEBA/ZQDABOX1.01");
  dbf::WorkAreas& w = dbf::workareas();
  w.close_all();
  {
    // The sample's D001 holds 4 in warehouse 01; its second row 6 and 1.
    w.select(0);
    dbf::WorkArea& s = w.open(stock, "SINBOLSA", {true, false, false});
    ASSERT_TRUE(s.append_blank(false));
    s.put(s.field_index("NO_PARTE"), Value::str("D001"));
    s.put(s.field_index("BOD01"), Value::num(6, 14, 2));
    s.put(s.field_index("BOD02"), Value::num(1, 14, 2));
    s.commit();
    w.close(s.number());
  }
  ASSERT_FALSE(dbf::check_table(stock, {bag}).empty());
  xb::call_function("ZQNTXINV");
  EXPECT_EQ(dbf::check_table(stock, {bag}), std::vector<std::string>{});
  std::vector<std::string> d001;
  auto t = dbf::Table::open(stock, true, true);
  std::string image;
  for (uint32_t r = 1; r <= t->refresh_count(); ++r) {
    if (!t->read_record(r, image) || image[0] == '*') continue;
    auto f = [&](const char* name) {
      return dbf::decode_field(t->fields()[static_cast<size_t>(t->header().field_index(name))], image.data(), nullptr);
    };
    if (xb::rtrim_text(f("NO_PARTE").s()) == "D001") d001.push_back(std::to_string(f("BOD01").n()) + " " + std::to_string(f("BOD02").n()));
  }
  EXPECT_EQ(d001, std::vector<std::string>{"10.000000 1.000000"});
  ASSERT_EQ(messages.size(), 1u);
  for (const char* said : {"Se reparó la existencia por bodegas", "Período 01: el índice por artículo",
                           "Período 01: el artículo D001 tenía varias filas"})
    EXPECT_NE(messages[0].find(said), std::string::npos) << said << "\n" << messages[0];
}

}  // namespace
