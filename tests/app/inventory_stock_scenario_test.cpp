// Stock per warehouse in the real program: the product card from the item
// grid of PRUEBA (its right button) with the item's warehouses, total,
// prices and suppliers; and the warehouse choices a movement line makes
// ("Existencias" from the stock rows, the list "Bodegas"), called by name
// from the company's entry script as the documents call them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zq_run.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

// Item A001 holds 7 in warehouse 01 and 3 in 02; one supplier sold it.
void stock_of_a001(const ProgramCopy& folder) {
  folder.write_table("PRUEBA/ZQDAABOD.01",
                     "field NO_PARTE C 15\n"
                     "field BOD01 N 14 2\n"
                     "field BOD02 N 14 2\n"
                     "row A001 | 7 | 3\n"
                     "row A002 | 0 | 0\n"
                     "row K001 | 0 | 0\n"
                     "index ZQDABOX1.01 NO_PARTE NO_PARTE for !Deleted()\n");
  folder.write_table("PRUEBA/ZQPREPRV.DBF",
                     "field NO_PARTE C 15\nfield PROV_CLI C 5\nfield EMPRESA C 40\nfield TIP C 2\n"
                     "field NUMERO C 8\nfield EMISION D 8\nfield CANTIDAD N 14 2\nfield COSTO_UNI N 16 2\n"
                     "field DESC N 6 2\n"
                     "row A001 | 00007 | FERRETERIA EL TORNILLO | CC | 00000045 | 20261201 | 10 | 93.33 | 5\n"
                     "index ZQPREPRX.CDX ProvProd PROV_CLI+NO_PARTE for !Deleted()\n"
                     "index ZQPREPRX.CDX CodProd NO_PARTE for !Deleted()\n");
}

std::string png(const char* name) { return app_test::png_step("inventory_png", name); }

TEST(InventoryStockScenario, TheProductCardFromTheItemGridShowsEachWarehouseAndTheTotal) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  stock_of_a001(folder);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window MAIN\n"
                                  "  menu \"Módulos/Inventarios-Bodegas/Archivos maestros/Fichas de Inventario\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window FoldFicha\n"
                                  "  set 101 \"TORNILLO HEXAGONAL 1/2\"\n"
                                  "  right-click 101\n"
                                  "  press \"Salir\"\n"
                                  "window FichaProducto\n"
                                  "  see \"Producto: \"\n"
                                  "  see \"TORNILLO HEXAGONAL 1/2\"\n"
                                  "  see \"7701234000011\"\n"
                                  "  see \"001  FERRETERIA\"\n"
                                  "  see \"500.00\"\n"
                                  "  see \"Total Existencia:\"\n"
                                  "  see \"10.00\"\n"
                                  "  set 240 \"BODEGA PRINCIPAL\"\n"
                                  "  see \"7.00\"\n"
                                  "  set 240 \"PUNTO DE VENTA\"\n"
                                  "  see \"3.00\"\n"
                                  "  check-layout\n") +
                               png("producto_precios.png") +
                               u8("  set 200 2\n"
                                  "  see \"Cód.Prov\"\n"
                                  "  see \"FERRETERIA EL TORNILLO\"\n"
                                  "  see \"CC00000045\"\n"
                                  "  check-layout\n") +
                               png("producto_proveedores.png") +
                               u8("  press \"Salir\"\n") + app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
}

TEST(InventoryStockScenario, ALineTakesItsWarehouseFromTheStockRowsOrTheList) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  stock_of_a001(folder);
  // As a movement line asks them: the item's stock, the line's warehouse
  // (not typed: chosen from "Existencias"), a destination warehouse typed
  // wrong (chosen from "Bodegas"); an item typed as its barcode and a cost
  // typed as unit cost times quantity.
  folder.write("ZQESCOGE.ZQ", app_test::read_file(folder.file("ZQESCOGE.ZQ")) +
                                  "PUBLIC MNO_PARTE := \"A001\", MBODEGA := \"  \", MBODENT := \"9\", XEXACT := 0\r\n"
                                  "PONESTOCK()\r\n"
                                  "R1 := MUESTRAEXIST()\r\n"
                                  "R2 := MUESTRABOD(\"MBODENT\")\r\n"
                                  "PUBLIC XTIPO := \"EN\", MCANTIDAD := 3, XCOSTO := 93.5, MCOSTO_TOT := 0\r\n"
                                  "R3 := CONVCOS(\"X\")\r\n"
                                  "MEMOWRIT(\"lineas.txt\", SEEKCDBRR(\"7701234000028\") + \"|\" + "
                                  "LTRIM(STR(MCOSTO_TOT, 12, 2)) + \"|\" + IIF(R3, \"S\", \"N\"))\r\n"
                                  "MEMOWRIT(\"bodegas.txt\", MBODEGA + \"|\" + LTRIM(STR(XEXACT, 10, 2)) + \"|\" + "
                                  "IIF(VALTYPE(XDISPON) == \"C\", XDISPON, LTRIM(STR(XDISPON, 10, 2))) + \"|\" + MBODENT + \"|\" + IIF(R1 .AND. R2, \"S\", \"N\"))\r\n");
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window MuestraExist\n"
                                  "  see \"Existencias A001\"\n"
                                  "  see \"Total Existencia Actual: \"\n"
                                  "  see \"Por Comprar: \"\n"
                                  "  see \"Doble Click o [ENTER] para seleccionar Bodega\"\n"
                                  "  check-layout\n") +
                               png("existencias.png") +
                               u8("  set 101 \"PUNTO DE VENTA\"\n"
                                  "  keys \"{Enter}\"\n"
                                  "window MuestraBod\n"
                                  "  see \"Bodegas\"\n"
                                  "  check-layout\n") +
                               png("bodegas.png") +
                               u8("  set 101 1\n"
                                  "  double-click 101\n"
                                  "window MAIN\n"
                                  "  press \"Cerrar la aplicación\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // A001 keeps a minimum of 10 and has 10: nothing to buy.
  EXPECT_EQ(app_test::memowrit_text(folder, "bodegas.txt"), "02|3.00|0.00|01|S");
  EXPECT_EQ(app_test::memowrit_text(folder, "lineas.txt"), "A002|280.50|S");
}

TEST(InventoryStockScenario, AnEntrysLineChoosesItsWarehouseFromTheItemsStock) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  stock_of_a001(folder);
  // Warehouse "9" is not one of A001's rows: "Existencias" offers them and
  // the user takes 02, which the line keeps; the voucher is then left
  // without a line stored.
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window MAIN\n"
                                  "  menu \"Módulos/Inventarios-Bodegas/Transacciones/Entradas de Inventario\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window DLG_ENT_SAL\n"
                                  "  set 104 \"00012\"\n"
                                  "  keys \"{Tab}\"\n"
                                  "  set 110 \"a001\"\n"
                                  "  keys \"{Tab}\"\n"
                                  "  set 112 \"9\"\n"
                                  "  set 113 \"2\"\n"
                                  "  see \"02\"\n"
                                  "  close\n"
                                  // Opened on leaving the warehouse; the dialog's steps
                                  // above go on once it is answered.
                                  "window MuestraExist\n"
                                  "  see \"Existencias A001\"\n"
                                  "  see \"Total Existencia Actual: \"\n"
                                  "  check-layout\n"
                                  "  set 101 \"PUNTO DE VENTA\"\n"
                                  "  keys \"{Enter}\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_NE(r.transcript.find("value 112 get \"02\""), std::string::npos) << r.transcript;
}

}  // namespace
