// F7 in the sales invoice of the sample company, in the real program: the
// sample customer has a sales order line of 10 of D001 with 4 delivered;
// F7 on the item field lists it for the 6 still open, the line taken shows
// in the grid, and registering the invoice fills the order line. A second
// F7 on the next invoice finds nothing more to take and says so.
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

std::string png(const char* name) { return app_test::png_step("sales_png", name); }

// The customer's order line, its index bags left for the program to build.
void order_line_of_ten_with_four_delivered(const ProgramCopy& folder) {
  for (const char* bag : {"PRUEBA/ZQTRPEX1.CDX", "PRUEBA/ZQTRPEX2.CDX"}) std::filesystem::remove(folder.file(bag));
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::WorkArea& w = dbf::workareas().open(folder.file("PRUEBA/ZQTRAPED.DBF").string(), "AGREGAR", o);
  ASSERT_TRUE(w.append_blank(false));
  const std::pair<const char*, Value> fields[] = {
      {"PROV_CLI", Value::str("00012")},        {"NO_PARTE", Value::str("D001")},
      {"TIPO", Value::str("fc")},               {"NUMERO", Value::str("00000050")},
      {"FECHA_TRA", Value::date(xb::ymd_to_day(2026, 1, 10))},
      {"CANTIDAD", Value::num(10, 14, 2)},      {"SUPLIDO", Value::num(4, 14, 2)},
      {"COSTO_TOT", Value::num(3000, 16, 2)},   {"PRECI_TOT", Value::num(5000, 16, 2)},
      {"IVA", Value::str("A")},                 {"BODEGA", Value::str("01")}};
  for (const auto& [f, v] : fields) w.put(w.field_index(f), v);
  w.commit();
  w.unlock_all();
  dbf::workareas().close(w.number());
}

TEST(OrderTakeScenario, F7TakesTheOpenPartOfACustomersOrderAndTheInvoiceFillsIt) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  order_line_of_ten_with_four_delivered(folder);
  // A window opened from a step (the list from F7, the finish from
  // "Terminar") takes the expectations that follow; the dialog's own steps
  // go on once it is closed.
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba + app_test::kSalesInvoicesOption +
      "window DLG_VENTAS\n" + app_test::kSampleCustomerHeader +
      "  press \"Incluír\"\n"
      "  focus 113\n"
      "  keys \"{F7}\"\n"
      "  see \"# Items: 1\"\n"
      "  see \"DESTORNILLADOR DE PALA\"\n"
      "  see \"Total: 3,000.00\"\n"
      "  keys \"{Esc}\"\n"
      "  press \"Terminar\"\n"
      "window PACONTABIL\n"
      "  see \" Pedidos Pendientes del Cliente 00012\"\n"
      "  see \"00000050\"\n"
      "  see \"6.00\"\n"
      "  set 150 \"D001\"\n"
      "  double-click 150\n" +
      png("pedidos_pendientes.png") +
      "  check-layout\n"
      "  press \"Aceptar\"\n"
      "window Dlg_Fin_Vta\n"
      "  see \"3,000.00\"\n" +
      app_test::kRegisterWithoutPrinting +
      "window ALERT\n"
      "  see \"Desea trabajar con otro comprobante\"\n"
      "  press \"Si\"\n"
      "window MuestraPend\n"
      "  press \"Nuevo\"\n"
      "window DLG_VENTAS\n" + app_test::kSampleCustomerHeader +
      "  press \"Incluír\"\n"
      "  focus 113\n"
      "  keys \"{F7}\"\n"
      "  see \"# Items: 0\"\n"
      "  keys \"{Esc}\"\n"
      "  keys \"{Esc}\"\n"
      "window title \"Atención.....\"\n"
      "  see \"00012 no tiene pedidos asignados\"\n"
      "  press \"Aceptar\"\n" +
      app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // The invoice holds the 6 at the order's unit price, tied to the order.
  const char* gin = "PRUEBA/ZQPDTGIN.DBF";
  EXPECT_EQ(app_test::column(folder, gin, "NO_PARTE"), std::vector<std::string>{"D001"});
  EXPECT_EQ(app_test::column(folder, gin, "CANTIDAD"), std::vector<std::string>{"6"});
  EXPECT_EQ(app_test::column(folder, gin, "PRECI_TOT"), std::vector<std::string>{"3000"});
  EXPECT_EQ(app_test::column(folder, gin, "ORDEN_PROD"), std::vector<std::string>{"00000050"});
  const auto marked = app_test::field_values(folder, gin, "MARCA");
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_TRUE(marked[0].is_logical() && marked[0].l());
  // The order line is filled.
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQTRAPED.DBF", "SUPLIDO"), std::vector<std::string>{"10"});
}

}  // namespace
