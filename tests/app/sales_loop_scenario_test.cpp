// The sales invoice option in the real program: an inventory entry still
// waiting to be archived stops the option with its warning in a company of
// perpetual inventory ("p"); in PRUEBA as installed ("P") the same warning
// is shown, the invoice dialog opens, and Esc on the empty document leaves
// the option with nothing of the terminal's work files left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/sales_steps.h"
#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;
using xb::Value;

// PRUEBA of inventory kind `kind` with an entry waiting in its inventory
// pending file.
void prepare(const ProgramCopy& folder, const char* kind) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& W = dbf::workareas();
  W.select(0);
  dbf::WorkArea& p = W.open(folder.file("PRUEBA/ZQPDTINV.DBF").string(), "PONER", {true});
  ASSERT_TRUE(p.append_blank());
  p.put(p.field_index("TIPO"), Value::str("EN"));
  p.put(p.field_index("NUMERO"), Value::str("00000001"));
  p.put(p.field_index("NO_PARTE"), Value::str("A001"));
  p.put(p.field_index("CANTIDAD"), Value::num(10, -1, 2));
  p.commit();
  W.close(p.number());
  W.select(0);
  dbf::WorkArea& c = W.open(folder.file("ZQCTL.ORG").string(), "CTL", {true});
  c.go_to(1);
  ASSERT_TRUE(c.lock_record(1));
  c.put(c.field_index("TIP_INV"), Value::str(kind));
  c.commit();
  W.close_all();
}

TEST(SalesLoopScenario, AnEntryWaitingToBeArchivedStopsSalesInAPerpetualCompany) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  prepare(folder, "p");
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8(app_test::kSalesInvoicesOption +
                                  "window ALERT\n"
                                  "  see \"PRECAUCION: Existen Entradas sin archivar. Debe contabilizarlas primero\"\n"
                                  "  see \"Atención.....\"\n"
                                  "  press \"Aceptar\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
}
TEST(SalesLoopScenario, InAPeriodicCompanyTheWarningIsShownAndTheDialogOpensAndLeavesClean) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  prepare(folder, "P");
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8(app_test::kSalesInvoicesOption +
                                  "window ALERT\n"
                                  "  see \"PRECAUCION: Existen Entradas sin archivar. Debe contabilizarlas primero\"\n"
                                  "  press \"Aceptar\"\n"
                                  "window DLG_VENTAS\n"
                                  "  see \"Factura de Venta\"\n"
                                  "  keys \"{Esc}\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_NE(r.transcript.find("DLG_VENTAS"), std::string::npos) << r.transcript;
  for (const auto& f : std::filesystem::recursive_directory_iterator(folder.file("PRUEBA"))) {
    const std::string name = xb::upper_text(f.path().filename().string());
    EXPECT_NE(name, "ZQWO1GES.DBF") << f.path();
    EXPECT_NE(name, "ZQRECENC.DBF") << f.path();
  }
}

// Registered and printed: the installed print script shows the invoice on
// screen as the user chose, the loop waits for the viewer to close and then
// marks the pending header printed.
TEST(SalesLoopScenario, AnInvoiceRegisteredAndPrintedIsShownAndMarkedPrinted) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.append_to_startup("PUBLIC LPARMINFAC := .T.\r\n");
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      u8(app_test::kSalesInvoicesOption + "window DLG_VENTAS\n" + app_test::kSampleCustomerHeader +
         app_test::kTwoOfA001Line +
         "  keys \"{Esc}\"\n"
         "  press \"Terminar\"\n" +
         app_test::kAboveStockWarning +
         "window Dlg_Fin_Vta\n"
         "  see \"Resumen Factura Venta\"\n"
         "  set 130 1\n"
         "  press 200\n" +
         app_test::kListedFormatOnScreen +
         "window LEAME\n"
         "  see \"FACTURA DE VENTA  FC\"\n"
         "  see \"A001\"\n"
         "  close\n" +
         app_test::kNoOtherDocument) +
      app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  const auto printed = app_test::field_values(folder, "PRUEBA/ZQPDTFAC.DBF", "LIMPRE");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_TRUE(printed[0].is_logical() && printed[0].l());
}

}  // namespace
