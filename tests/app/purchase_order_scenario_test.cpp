// Purchase orders and their reception in the real program, in PRUEBA:
// "Pedidos de Compra" on the menu refuses an item that is not registered,
// ignores F7, and registers the order under counter 7's number, printed in
// its format to a file. In a purchase, F7 on the item takes the open part
// of the supplier's order line (10 ordered, 4 received), a second F7 finds
// nothing more, F7 while a line is being changed does nothing, and the
// saved 6 fill the order line, the purchase printed to a file; deleting the pending purchase gives them
// back; a taken line deleted before the save fills nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/sales_steps.h"
#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/dates.h"
#include "xbase/runtime.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;
using xb::Value;

constexpr const char* kShots = "purchases_png";
constexpr const char* kOrderLines = "PRUEBA/ZQTRAPED.DBF";

std::string menu(const char* option) {
  return std::string("window MAIN\n  menu \"Módulos/Ventas-Compras/Transacciones/") + option +
         "\"\n  press \"Cerrar la aplicación\"\n";
}

// In DLG_COMPRAS: dated 01-01-2026, payable account 2.2.05.05, the sample
// supplier 00013, each confirmed.
const std::string kSupplierHeader =
    "  set 103 \"01-01-2026\"\n"
    "  keys \"{Tab}\"\n"
    "  set 104 \"2.2.05.05\"\n"
    "  set 105 \"00013\"\n"
    "  keys \"{Tab}\"\n"
    "  see \"PROVEEDOR DE PRUEBA S.A.\"\n";

// The output choice "Archivo" with the file's name (in the terminal's folder),
// then the viewer that shows it, closed.
std::string printed_to_file(const std::string& file) {
  return "window ALERT\n"
         "  see \"Desea seleccionar Formato\"\n"
         "  press \"No\"\n"
         "window ALERT\n"
         "  press \"A&rchivo\"\n"
         "window LEER_DATOS\n"
         "  set 101 \"" +
         file +
         "\"\n"
         "  press \"Continuar\"\n"
         "window LEAME\n"
         "  close\n";
}

// The supplier's purchase order line 00000009 of 10 of A001 with 4
// received, at 500 each; its index bags left for the program to build.
void order_line_of_ten_with_four_received(const ProgramCopy& folder) {
  for (const char* bag : {"PRUEBA/ZQTRPEX1.CDX", "PRUEBA/ZQTRPEX2.CDX"}) std::filesystem::remove(folder.file(bag));
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::WorkArea& w = dbf::workareas().open(folder.file(kOrderLines).string(), "AGREGAR", o);
  ASSERT_TRUE(w.append_blank(false));
  const std::pair<const char*, Value> fields[] = {
      {"PROV_CLI", Value::str("00013")},      {"NO_PARTE", Value::str("A001")},
      {"TIPO", Value::str("cc")},             {"NUMERO", Value::str("00000009")},
      {"FECHA_TRA", Value::date(xb::ymd_to_day(2025, 12, 10))},
      {"CANTIDAD", Value::num(10, 14, 2)},    {"SUPLIDO", Value::num(4, 14, 2)},
      {"COSTO_TOT", Value::num(5000, 16, 2)}, {"IVA", Value::str("A")},
      {"BODEGA", Value::str("01")}};
  for (const auto& [f, v] : fields) w.put(w.field_index(f), v);
  w.commit();
  w.unlock_all();
  dbf::workareas().close(w.number());
}

TEST(PurchaseOrderScenario, AnOrderRefusesAnUnregisteredItemAndTakesCounterSevenPrinted) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const std::vector<std::string> before = app_test::column(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI");
  ASSERT_GE(before.size(), 7u);
  const std::string number = before[6];
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba + menu("Pedidos de Compra") +
      "window DLG_COMPRAS\n"
      "  see \"Pedido de Compra\"\n"
      "  see \"cc Crédito\"\n"
      "  see \"" + number + "\"\n" +
      kSupplierHeader +
      "  press \"Incluír\"\n"
      "  set 110 \"ZZ99\"\n"
      "  keys \"{Tab}\"\n"
      "  expect-focus 110\n"
      "  set 110 \"a001\"\n"
      "  keys \"{Tab}\"\n"
      "  see \"TORNILLO HEXAGONAL\"\n"
      "  set 113 \"01\"\n"
      "  set 114 \"10\"\n"
      "  set 115 \"500\"\n"
      "  keys \"{Enter}\"\n"
      "  see \"# Items: 1\"\n"
      // An order takes no order lines: F7 on the item does nothing.
      "  expect-focus 110\n"
      "  keys \"{F7}\"\n"
      "  see \"# Items: 1\"\n" +
      app_test::png_step(kShots, "dlg_pedido_compra.png") +
      "  check-layout\n"
      "  keys \"{Esc}\"\n"
      "  press 232\n"
      "  press \"Terminar\"\n"
      "window MSGSTOP\n"
      "  see \"Sólo se pueden hacer pedidos de artículos registrados\"\n"
      "  press \"Aceptar\"\n"
      // The key list of orders offers no F7.
      "window LISTTECLFAC\n"
      "  see \"Teclas Auxiliares en Pedidos de Compras\"\n"
      "  see \"F12 - Crear nuevo Producto\"\n" +
      app_test::png_step(kShots, "listteclcmp_pedidos.png") +
      "  check-layout\n"
      "  press \"Salir\"\n"
      "window Dlg_Fin_Cmp\n"
      "  see \"Resumen Pedido Compra\"\n"
      "  see \"5,000.00\"\n"
      "  set 130 1\n"
      "  press 200\n" +
      printed_to_file("pedido.txt") + app_test::kNoOtherDocument + app_test::kAnswerClosingQuestion;
  const app_test::RunResult r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << "\n" << r.transcript;
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTCMP.DBF", "TIPO"), std::vector<std::string>{"cc"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTCMP.DBF", "NUMERO"), std::vector<std::string>{number});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "NO_PARTE"), std::vector<std::string>{"A001"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "TIPO"), std::vector<std::string>{"cc"});
  EXPECT_NE(app_test::column(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI")[6], number);
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI")[5], before[5]);
  EXPECT_NE(app_test::read_file(folder.file("PRUEBA/NUMPCMP.MEM")).find(number), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/NUMCMP.MEM")));
  EXPECT_TRUE(app_test::column(folder, "PRUEBA/ZQPREPRV.DBF", "NO_PARTE").empty());
  EXPECT_EQ(r.transcript.find("Consultar Pedidos Pendientes"), std::string::npos);
  const std::string printed = app_test::read_file(app_test::report_file(folder, "pedido.txt"));
  for (const std::string& seen : {"PEDIDO DE COMPRA  cc " + number, std::string("Proveedor: 00013 PROVEEDOR DE PRUEBA"),
                                  std::string("A001            TORNILLO HEXAGONAL"), std::string("10.00"),
                                  std::string("5,000.00")})
    EXPECT_NE(printed.find(seen), std::string::npos) << seen << "\n" << printed;
}

// A purchase of the supplier: F7 on the item takes the 6 still open of its
// order line, a second F7 finds nothing more to take, and F7 while the
// taken line is being changed does nothing; registered, the 6 fill the
// order line, and the purchase prints in its format to a file.
std::string purchase_taking_the_order() {
  return app_test::kCreateAdmin + app_test::kEnterPrueba + menu("Facturas de Compra") +
         "window DLG_COMPRAS\n" + kSupplierHeader +
         "  press \"Incluír\"\n"
         "  focus 110\n"
         "  keys \"{F7}\"\n"
         "  see \"# Items: 1\"\n"
         "  see \"3,000.00\"\n"
         "  keys \"{F7}\"\n"
         "  see \"# Items: 1\"\n" +
         app_test::png_step(kShots, "dlg_compras_pedido_tomado.png") +
         "  check-layout\n"
         "  keys \"{Esc}\"\n"
         "  press \"Modificar\"\n"
         "  focus 110\n"
         "  keys \"{F7}\"\n"
         "  see \"# Items: 1\"\n"
         "  keys \"{Esc}\"\n"
         "  press \"Terminar\"\n"
         "window PACONTABIL\n"
         "  see \" Pedidos Pendientes del Proveedor 00013\"\n"
         "  see \"00000009\"\n"
         "  see \"6.00\"\n"
         "  set 150 \"A001\"\n"
         "  double-click 150\n" +
         app_test::png_step(kShots, "pedidos_pendientes_proveedor.png") +
         "  check-layout\n"
         "  press \"Aceptar\"\n"
         "window title \"Atención.....\"\n"
         "  see \"00013 no tiene pedidos asignados\"\n"
         "  press \"Aceptar\"\n"
         "window Dlg_Fin_Cmp\n"
         "  see \"3,000.00\"\n"
         "  set 130 1\n"
         "  press 200\n" +
         printed_to_file("compra.txt") + app_test::kNoOtherDocument + app_test::kAnswerClosingQuestion;
}

// The pending purchase chosen again and deleted; then a new one takes the
// order's 6 again, loses the taken line before it is registered with a
// typed line of A002.
std::string purchase_deleted_then_taken_line_dropped() {
  return std::string("window DLG_PASSWORD\n  set 11 \"admin\"\n  set 13 \"secreto1\"\n  press \"Ingresar\"\n") +
         app_test::kEnterPrueba + menu("Facturas de Compra") +
         "window MuestraPend\n"
         "  see \"Compras en el Pendiente\"\n"
         "  set 150 1\n"
         "  press \"Modif/Elim\"\n"
         "window ALERT\n"
         "  see \"Movimiento ya existe\"\n"
         "  press \"Eliminar\"\n"
         "window DLG_COMPRAS\n" + kSupplierHeader +
         "  press \"Incluír\"\n"
         "  focus 110\n"
         "  keys \"{F7}\"\n"
         "  see \"# Items: 1\"\n"
         "  keys \"{Esc}\"\n"
         "  press \"Eliminar\"\n"
         "  see \"# Items: 0\"\n"
         "  press \"Incluír\"\n"
         "  set 110 \"a002\"\n"
         "  keys \"{Tab}\"\n"
         "  set 113 \"01\"\n"
         "  set 114 \"1\"\n"
         "  set 115 \"1000\"\n"
         "  keys \"{Enter}\"\n"
         "  see \"# Items: 1\"\n"
         "  keys \"{Esc}\"\n"
         "  press \"Terminar\"\n"
         "window PACONTABIL\n"
         "  see \"6.00\"\n"
         "  set 150 \"A001\"\n"
         "  double-click 150\n"
         "  press \"Aceptar\"\n"
         "window ALERT\n"
         "  see \"Desea borrar registro ?\"\n"
         "  press \"Si\"\n"
         "window Dlg_Fin_Cmp\n"
         "  see \"1,000.00\"\n" +
         app_test::kRegisterWithoutPrinting + app_test::kNoOtherDocument + app_test::kAnswerClosingQuestion;
}

TEST(PurchaseOrderScenario, F7TakesTheOpenPartOfTheOrderTheSaveFillsItAndTheDeleteGivesItBack) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  order_line_of_ten_with_four_received(folder);
  app_test::RunResult r = app_test::run_zq(folder, {u8(purchase_taking_the_order()), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << "\n" << r.transcript;
  const char* gin = "PRUEBA/ZQPDTGIN.DBF";
  EXPECT_EQ(app_test::column(folder, gin, "NO_PARTE"), std::vector<std::string>{"A001"});
  EXPECT_EQ(app_test::column(folder, gin, "CANTIDAD"), std::vector<std::string>{"6"});
  EXPECT_EQ(app_test::column(folder, gin, "COSTO_TOT"), std::vector<std::string>{"3000"});
  EXPECT_EQ(app_test::column(folder, gin, "ORDEN_PROD"), std::vector<std::string>{"00000009"});
  const auto marked = app_test::field_values(folder, gin, "MARCA");
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_TRUE(marked[0].is_logical() && marked[0].l());
  EXPECT_EQ(app_test::column(folder, kOrderLines, "SUPLIDO"), std::vector<std::string>{"10"});
  const std::string printed = app_test::read_file(app_test::report_file(folder, "compra.txt"));
  for (const std::string& seen :
       {std::string("FACTURA DE COMPRA  CC ") + app_test::column(folder, "PRUEBA/ZQPDTCMP.DBF", "NUMERO").at(0),
        std::string("Proveedor: 00013 PROVEEDOR DE PRUEBA"), std::string("A001            TORNILLO HEXAGONAL"),
        std::string("6.00"),
        std::string("3,000.00"), std::string("Total:")})
    EXPECT_NE(printed.find(seen), std::string::npos) << seen << "\n" << printed;

  // Deleting the purchase gives the 6 back; the taken line dropped before
  // the next save fills nothing.
  r = app_test::run_zq(folder, {u8(purchase_deleted_then_taken_line_dropped()), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << "\n" << r.transcript;
  EXPECT_EQ(app_test::column(folder, gin, "NO_PARTE"), std::vector<std::string>{"A002"});
  EXPECT_EQ(app_test::column(folder, kOrderLines, "SUPLIDO"), std::vector<std::string>{"4"});
}

// A posted purchase order "cc" 00000077: an order typed under that number
// is refused when its kind is chosen, and the number field takes the
// counter's number again; the same number with another kind is free, and
// the number typed is checked even though choosing a kind does not leave
// the number field.
TEST(PurchaseOrderScenario, AnOrderNumberThePostedOrdersHoldIsRefused) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  for (const char* bag : {"PRUEBA/ZQPECX1.CDX", "PRUEBA/ZQPECX2.CDX"}) std::filesystem::remove(folder.file(bag));
  {
    xb::init_runtime();
    dbf::init_engine();
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& w = dbf::workareas().open(folder.file("PRUEBA/ZQPEDCP.DBF").string(), "AGREGAR", o);
    ASSERT_TRUE(w.append_blank(false));
    w.put(w.field_index("TIPO"), Value::str("cc"));
    w.put(w.field_index("NUMERO"), Value::str("00000077"));
    w.put(w.field_index("PROVEEDOR"), Value::str("00013"));
    w.commit();
    w.unlock_all();
    dbf::workareas().close(w.number());
  }
  const std::string number = app_test::column(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI").at(6);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + menu("Pedidos de Compra") +
                               "window DLG_COMPRAS\n"
                               "  set 101 \"00000077\"\n"
                               "  set 102 \"ce Efectivo\"\n"
                               "  see \"00000077\"\n"
                               "  set 102 \"cc Crédito\"\n"
                               "  see \"" + number + "\"\n"
                               "  keys \"{Esc}\"\n"
                               "window MSGSTOP\n"
                               "  see \"Pedido ya existe\"\n"
                               "  press \"Aceptar\"\n" +
                               app_test::kAnswerClosingQuestion;
  const app_test::RunResult r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << "\n" << r.transcript;
  EXPECT_TRUE(app_test::column(folder, "PRUEBA/ZQPDTCMP.DBF", "NUMERO").empty());
}

}  // namespace
