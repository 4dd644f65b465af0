// The sales invoice dialog in the real program: in PRUEBA a user opens the
// sales invoices, types a credit invoice's header for the sample customer
// (his name, tax identity and term appear), adds a line of item A001, reads
// the key help, then takes the line out again and leaves with Esc; the
// terminal's work table and the document record are gone afterwards. A
// second user shortens the term, retakes the document from its summary and
// registers it: the pending header holds what the header showed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/sales_steps.h"
#include "app/zq_run.h"
#include "xbase/mem_file.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

constexpr const char* kShots = "sales_png";

TEST(SalesDialogScenario, ANewCreditInvoicesHeaderAndLineAreTypedAndTheDialogLeftClean) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // Selling without stock is allowed on this terminal: the line is the
  // dialog's concern here, not the stock check's.
  folder.append_to_startup("PUBLIC LPARMINFAC := .T.\r\n");
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba + app_test::kSalesInvoicesOption +
      "window DLG_VENTAS\n"
      "  see \"Factura de Venta\"\n"
      "  see \"FC Crédito\"\n" +
      app_test::png_step(kShots, "dlg_ventas_nueva.png") + "  check-layout\n" + app_test::kSampleCustomerHeader +
      "  see \"CLIENTE DE PRUEBA LTDA\"\n"
      "  see \"800123456-7\"\n" +
      app_test::kItemA001Typed +
      "  see \"TORNILLO HEXAGONAL\"\n" +
      app_test::kTwoAt100Entered +
      "  see \"# Items: 1\"\n"
      "  see \"200.00\"\n"
      "  see \"Total: \"\n"
      "  expect-focus 113\n"
      // Esc gives up the next line: the grid and its buttons take over.
      "  keys \"{Esc}\"\n" +
      app_test::png_step(kShots, "dlg_ventas_linea.png") +
      "  check-layout\n"
      "  press 232\n"
      "  press \"Eliminar\"\n"
      "  see \"# Items: 0\"\n"
      "  keys \"{Esc}\"\n" +
      // The stock warning of the quantity; this terminal may sell without.
      app_test::kAboveStockWarning +
      "window LISTTECLFAC\n"
      "  see \"Teclas Auxiliares en Facturación\"\n"
      "  see \"F7   - Consultar Pedidos Pendientes\"\n"
      "  see \"F12 - Crear nuevo Producto\"\n" +
      app_test::png_step(kShots, "listteclfac.png") +
      "  check-layout\n"
      "  press \"Salir\"\n"
      "window ALERT\n"
      "  see \"Desea borrar registro ?\"\n"
      "  press \"Si\"\n" +
      app_test::kAnswerClosingQuestion;
  const app_test::RunResult r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  EXPECT_EQ(r.status, 0) << r.err << "\n" << r.transcript;
  // The dialog's own files of the terminal went with it.
  bool left_behind = false;
  for (const auto& e : fs::recursive_directory_iterator(folder.file("PRUEBA"))) {
    const std::string name = e.path().filename().string();
    if (name == "ZQwo1ges.dbf" || name == "ZQWO1GES.DBF" || name == "ZQRecEnc.dbf" || name == "ZQRECENC.DBF")
      left_behind = true;
  }
  EXPECT_FALSE(left_behind);
}

TEST(SalesDialogScenario, ARetakenDocumentGoesBackToItsLinesAndIsRegisteredAsTheHeaderShowed) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.append_to_startup("PUBLIC LPARMINFAC := .T.\r\n");
  // Class A (the item's) at 16 %.
  std::vector<xb::MemVar> rates;
  for (const char* c : {"A", "B", "C", "D"}) {
    rates.push_back({std::string("IVA_") + c, xb::Value::num(std::string(c) == "A" ? 16 : 0, 5, 2)});
    rates.push_back({std::string("IVA_") + c + "S", xb::Value::num(0, 5, 2)});
  }
  folder.write("IVA.MEM", xb::encode_mem(rates));
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba + app_test::kSalesInvoicesOption + "window DLG_VENTAS\n" +
      app_test::kSampleCustomerHeader +
      "  see \"14-02-2026\"\n"
      // Ten days instead of the customer's thirty.
      "  set 106 \"10\"\n"
      "  keys \"{Tab}\"\n"
      "  see \"25-01-2026\"\n" +
      app_test::kTwoOfA001Line +
      "  see \"IVA: 32.00\"\n"
      "  see \"Total: 232.00\"\n"
      "  keys \"{Esc}\"\n"
      "  press \"Terminar\"\n"
      // Retaken: the line fields are open again on the item.
      "  expect-focus 113\n"
      "  see \"# Items: 1\"\n"
      "  keys \"{Esc}\"\n"
      "  press \"Terminar\"\n" +
      app_test::kAboveStockWarning +
      "window Dlg_Fin_Vta\n"
      "  set 130 3\n"
      "  press 200\n"
      "window Dlg_Fin_Vta\n" +
      app_test::kRegisterWithoutPrinting + app_test::kNoOtherDocument + app_test::kAnswerClosingQuestion;
  const app_test::RunResult r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << "\n" << r.transcript;
  const char* headers = "PRUEBA/ZQPDTFAC.DBF";
  EXPECT_EQ(app_test::column(folder, headers, "TIPO"), std::vector<std::string>{"FC"});
  EXPECT_EQ(app_test::column(folder, headers, "CLIENTE"), std::vector<std::string>{"00012"});
  EXPECT_EQ(app_test::column(folder, headers, "CTA_CXC"), std::vector<std::string>{"1.3.05.05"});
  EXPECT_EQ(app_test::column(folder, headers, "TIPO_DOC"), std::vector<std::string>{"10"});
  EXPECT_EQ(app_test::column(folder, headers, "NUM_DOC"), std::vector<std::string>{"25-01-2026"});
  EXPECT_EQ(app_test::column(folder, headers, "TOTAL_FAC"), std::vector<std::string>{"232"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "NO_PARTE"), std::vector<std::string>{"A001"});
}

// The annul box of a new invoice: answered No it stays clear and the lines
// stay; answered Si the document keeps only its "ANULADA" line and is
// registered with its number although its total is 0.
TEST(SalesDialogScenario, AnAnnulledInvoiceKeepsOnlyItsAnnulledLineAndIsRegistered) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.append_to_startup("PUBLIC LPARMINFAC := .T.\r\n");
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba + app_test::kSalesInvoicesOption + "window DLG_VENTAS\n" +
      app_test::kSampleCustomerHeader + app_test::kTwoOfA001Line +
      "  keys \"{Esc}\"\n"
      "  set 124 \"S\"\n"
      "  see \"TORNILLO HEXAGONAL\"\n"
      "  set 124 \"S\"\n"
      "  see \"ANULADA\"\n"
      "  see \"# Items: 1\"\n"
      "  press \"Terminar\"\n" +
      app_test::kAboveStockWarning +
      "window ALERT\n"
      "  see \"Seguro desea anular Factura ?\"\n"
      "  press \"No\"\n"
      "window ALERT\n"
      "  see \"Seguro desea anular Factura ?\"\n"
      "  press \"Si\"\n"
      "window Dlg_Fin_Vta\n" +
      app_test::kRegisterWithoutPrinting + app_test::kNoOtherDocument + app_test::kAnswerClosingQuestion;
  const app_test::RunResult r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << "\n" << r.transcript;
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTFAC.DBF", "NUMERO"), std::vector<std::string>{"00000001"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "NO_PARTE"), std::vector<std::string>{"ANULADA"});
}

}  // namespace
