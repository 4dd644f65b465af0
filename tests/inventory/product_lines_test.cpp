// The product lines' editor over the sample company's lines.
#include <gtest/gtest.h>

#include "inventory/item_folder.h"
#include "inventory/product_lines.h"
#include "kit/scripted_user.h"

namespace {

using inventorytest::ItemTest;

TEST_F(ItemTest, TheProductLinesShowTheSampleLineAndTakeANewOne) {
  open_items();
  kit::ScriptedUser user;
  user.on("BROWSELINEAS").see("FERRETERIA").press("&Nuevo").press("&Salir");
  user.on("DATOSLINEAS").set(101, "002").set(102, "PINTURAS").press("&Aceptar");
  inventory::BROWSELINEAS();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(codes_of("PRUEBA/GRUPROD.DBF", "DESCRIPC"), (std::vector<std::string>{"FERRETERIA", "PINTURAS"}));
}

}  // namespace
