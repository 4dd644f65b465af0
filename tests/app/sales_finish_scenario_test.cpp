// The finish of a sales invoice in the real program: ZQTPRFAC over a work
// table of two lines shows "Resumen Factura Venta", and registering without
// printing stores the header and lines with counter 1's number and keeps
// that number in NUMFAC.MEM; two terminals registering at once take
// distinct numbers and keep their own lines.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/sales_steps.h"
#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

std::string png(const char* name) { return app_test::png_step("sales_png", name); }

// On entering PRUEBA: a work table BUFFER with a line of class A and one of
// class B, the document loop's variables of a new "FC", and the finish.
// The work table is the terminal's own; its first item names the terminal.
const char* const kFinishOverBuffer =
    "DBUSEAREA(.T., NIL, G_CAMINO + \"ZQPDTGIN\", \"PG\", .T.)\r\n"
    "aEst := PG->(DBSTRUCT())\r\n"
    "PG->(DBCLOSEAREA())\r\n"
    "cTerm := RIGHT(ALLTRIM(STRTRAN(USER, \"\\\", \"\")), 3)\r\n"
    "DBCREATE(G_CAMINO + \"ZQW\" + cTerm, aEst)\r\n"
    "DBUSEAREA(.T., NIL, G_CAMINO + \"ZQW\" + cTerm, \"BUFFER\", .F.)\r\n"
    "BUFFER->(DBAPPEND())\r\n"
    "BUFFER->NO_PARTE := \"A\" + cTerm\r\n"
    "BUFFER->IVA := \"A\"\r\n"
    "BUFFER->CANTIDAD := 1\r\n"
    "BUFFER->PRECI_TOT := 1000\r\n"
    "BUFFER->(DBAPPEND())\r\n"
    "BUFFER->NO_PARTE := \"Z900\"\r\n"
    "BUFFER->IVA := \"B\"\r\n"
    "BUFFER->CANTIDAD := 2\r\n"
    "BUFFER->PRECI_TOT := 1000\r\n"
    "PUBLIC XTIPO := \"FC\", XNUMERO := \"00000000\", XEMISION := DATE(), XVENCE := DATE() + 30\r\n"
    "PUBLIC XPROV_CLI := \"00012\", MCTA_CXC := \"1.3.05.05\", MODIFICA := .F., PEDIDO := .F.\r\n"
    "PUBLIC XRECARGO := \"1\", XDESCUENTO := 0, XTOTAL_FAC := 2160, XTOT_A := 160, BASE_A := 1000\r\n"
    "PUBLIC BASE_B := 1000, LVTAPLAZOS := .F., NLAFAC := 0, LISTA_PEDIDO := \"\"\r\n"
    "PUBLIC IVA_A := 16, IVA_B := 0, IVA_C := 0, IVA_D := 0, G_REDONDEO := 2\r\n"
    "PUBLIC XFNUMFAC := G_CAMINO + \"NUMFAC.MEM\", CONFORME := \" \", LPREGUNTA := .F.\r\n"
    "R := ZQTPRFAC()\r\n"
    "MEMOWRIT(\"fin.txt\", IIF(R, \"T\", \"F\") + \"|\" + CONFORME + \"|\" + IIF(LPREGUNTA, \"T\", \"F\") + \"|\" + "
    "XNUMERO)\r\n"
    "BUFFER->(DBCLOSEAREA())\r\n";

TEST(SalesFinishScenario, RegisteringWithoutPrintingStoresTheInvoiceWithCounterOnesNumber) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("ZQESCOGE.ZQ", app_test::read_file(folder.file("ZQESCOGE.ZQ")) + kFinishOverBuffer);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window Dlg_Fin_Vta\n"
                                  "  see \"Resumen Factura Venta\"\n"
                                  "  see \"Subtotal:\"\n"
                                  "  see \"Valor neto:\"\n"
                                  "  see \"Total retenciones:\"\n"
                                  "  see \"2,000.00\"\n"
                                  "  see \"2,160.00\"\n"
                                  "  check-layout\n") +
                               png("resumen_factura_venta.png") +
                               u8(app_test::kRegisterWithoutPrinting +
                                  "window MAIN\n"
                                  "  press \"Cerrar la aplicación\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  const std::string out = app_test::memowrit_text(folder, "fin.txt");
  ASSERT_EQ(out.substr(0, 6), "T|S|T|") << out;
  const std::string number = out.substr(6);
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTFAC.DBF", "NUMERO"), std::vector<std::string>{number});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTFAC.DBF", "TOTAL_FAC"), std::vector<std::string>{"2160"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "NUMERO"), (std::vector<std::string>{number, number}));
  EXPECT_NE(app_test::read_file(folder.file("PRUEBA/NUMFAC.MEM")).find(number), std::string::npos);
}

// Through the dialogs a user sees: the sales invoices option, a credit
// invoice's header and one line, "Terminar", the summary registered
// without printing, and no other document.
TEST(SalesFinishScenario, AnInvoiceTypedInItsDialogIsRegisteredFromItsSummary) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.append_to_startup("PUBLIC LPARMINFAC := .T.\r\n");
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba + app_test::kSalesInvoicesOption + "window DLG_VENTAS\n" +
      app_test::kSampleCustomerHeader + app_test::kTwoOfA001Line +
      "  keys \"{Esc}\"\n"
      // Observations typed and "Terminar" pressed straight away: kept.
      "  set 125 \"ENTREGAR EN PORTERIA\"\n"
      "  press \"Terminar\"\n" +
      app_test::kAboveStockWarning +
      "window Dlg_Fin_Vta\n"
      "  see \"Resumen Factura Venta\"\n"
      "  see \"200.00\"\n" +
      png("resumen_factura_dialogo.png") +
      "  check-layout\n" +
      app_test::kRegisterWithoutPrinting + app_test::kNoOtherDocument + app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  const auto numbers = app_test::column(folder, "PRUEBA/ZQPDTFAC.DBF", "NUMERO");
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTFAC.DBF", "TIPO"), std::vector<std::string>{"FC"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "NUMERO"), std::vector<std::string>{numbers[0]});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "NO_PARTE"), std::vector<std::string>{"A001"});
  EXPECT_NE(app_test::read_file(folder.file("PRUEBA/NUMFAC.MEM")).find(numbers[0]), std::string::npos);
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTFAC.DBF", "OBSERV1"), std::vector<std::string>{"ENTREGAR EN PORTERIA"});
}


// Terminal A has its summary open while terminal B registers its invoice;
// then A registers. Each takes its own number from counter 1 and the
// pending lines of each number are its terminal's alone.
TEST(SalesFinishScenario, TwoTerminalsRegisteringAtOnceTakeDistinctNumbers) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  namespace fs = std::filesystem;
  ProgramCopy folder;
  {
    auto first = app_test::run_zq(folder, {app_test::kCreateAdmin + app_test::kEnterPrueba +
                                               u8("window MAIN\n  press \"Cerrar la aplicación\"\n" +
                                                  app_test::kAnswerClosingQuestion),
                                           {app_test::kTerminalArg}});
    ASSERT_EQ(first.status, 0) << first.err << first.transcript;
  }
  folder.write("ZQESCOGE.ZQ", app_test::read_file(folder.file("ZQESCOGE.ZQ")) + kFinishOverBuffer);
  const std::string login =
      "window DLG_PASSWORD\n  set 11 \"admin\"\n  set 13 \"secreto1\"\n  press \"Ingresar\"\n";
  const std::string a_open = folder.path().string() + ".a_open", b_saved = folder.path().string() + ".b_saved";
  const std::string other_machine = folder.path().string() + ".tmp";
  fs::create_directories(other_machine);
  auto terminal = [&](const std::string& before_register) {
    return login + app_test::kEnterPrueba +
           u8("window Dlg_Fin_Vta\n"
              "  see \"2,160.00\"\n" +
              before_register + app_test::kRegisterWithoutPrinting +
              "window MAIN\n"
              "  press \"Cerrar la aplicación\"\n") +
           app_test::kAnswerClosingQuestion;
  };
  const pid_t pa = app_test::start_zq(
      folder, {terminal("  touch \"" + a_open + "\"\n  wait-file \"" + b_saved + "\"\n"), {app_test::kTerminalArg}},
      "terminal_a");
  app_test::wait_for_sign(a_open, pa);
  app_test::RunOptions ob{terminal(""), {"0ABCDEFGH002"}};
  ob.env = {"TMPDIR=" + other_machine};
  const pid_t pb = app_test::start_zq(folder, ob, "terminal_b");
  int sa = 0, sb = 0;
  waitpid(pb, &sb, 0);
  { std::ofstream(b_saved).put('\n'); }
  waitpid(pa, &sa, 0);
  auto rb = app_test::collect_zq(folder, "terminal_b", sb);
  auto ra = app_test::collect_zq(folder, "terminal_a", sa);
  for (const auto& f : {a_open, b_saved}) fs::remove(f);
  fs::remove_all(other_machine);
  EXPECT_EQ(rb.status, 0) << rb.err << rb.transcript;
  EXPECT_EQ(ra.status, 0) << ra.err << ra.transcript;
  // Two headers of distinct numbers; each number's lines from one terminal.
  const auto numbers = app_test::column(folder, "PRUEBA/ZQPDTFAC.DBF", "NUMERO");
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_NE(numbers[0], numbers[1]);
  const auto line_numbers = app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "NUMERO");
  const auto items = app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "NO_PARTE");
  ASSERT_EQ(line_numbers.size(), 4u);
  std::map<std::string, std::vector<std::string>> by_number;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] != "Z900") by_number[line_numbers[i]].push_back(items[i]);
  ASSERT_EQ(by_number.size(), 2u);
  EXPECT_NE(by_number[numbers[0]], by_number[numbers[1]]);
  for (auto& [n, first_items] : by_number) EXPECT_EQ(first_items.size(), 1u) << n;
}

}  // namespace
