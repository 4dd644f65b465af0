// The counter ticket in the real program: the dialog DLG_POS opened by name
// from the company's entry script with the terminal's parameters, the
// ticket's header typed on its first ticket, an item and a quantity typed
// into a line whose amount and total show at once, and that line deleted
// with a supervisor's approval before the empty ticket is left.
#include <gtest/gtest.h>

#include <string>

#include "app/pos_steps.h"
#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

constexpr const char* kShots = "pos_png";

// A supervisor is registered first (the approvals have one to ask), then a
// ticket on warehouse 01 with the prices of list B and prices without VAT.
constexpr const char* kEntryScript =
    "BROWSUPPOS()\r\n"
    // What the commercial option's loop sets before a document.
    "PUBLIC CTA_APLICA := \"C\", DPTO_APLICA := \"V\"\r\n"
    "LPARMBDPOS := \"01\"\r\n"
    "LPARMPRBSP := \"B\"\r\n"
    "LPARMTPIVP := \"1\"\r\n"
    "LPARMLIMLB := 2\r\n"
    "LPARMACBTP := .T.\r\n"
    "lSalir := .F.\r\n"
    "DLGASTPOS(@lSalir)\r\n"
    "MEMOWRIT(\"ticket.txt\", IIF(lSalir, \"S\", \"N\"))\r\n";

// The supervisor the entry script's BROWSUPPOS registers.
const std::string kNewSupervisor =
    "window Dlg_SupPOS\n"
    "  press \"Nuevo\"\n"
    "  press \"Salir\"\n"
    "window DLG_DATOSSUP\n"
    "  set 11 \"SUPERVISOR DE PRUEBA\"\n"
    "  set 13 \"k9\"\n"
    "  press \"Grabar\"\n";

// The ticket: its header typed, a line of M001 read back with its total,
// then deleted with the supervisor's approval and the empty ticket left.
std::string ticket_steps() {
  return std::string(
    "window DLG_POS\n"
    "  see \"Factura de Venta POS\"\n" +
    app_test::kFirstTicketHeader + app_test::kTwoOfM001 +
    "  see \"1,900.00\"\n"
    "  expect-focus 113\n"
    "  check-layout\n" +
    app_test::png_step(kShots, "DLG_POS.png") +
    "  press \"Eliminar\"\n"
    "  see \"# Items: 0\"\n"
    "  keys \"{Esc}\"\n"
    "  keys \"{Esc}\"\n"
    "window DLG_CLAVESUP\n"
    "  set 11 \"k9\"\n"
    "  press \"Ingresar\"\n"
    "window title \"Intervención de SUPERVISOR.....\"\n"
    "  see \"SUPERVISOR DE PRUEBA\"\n"
    "  press \"Aceptar\"\n"
    "window ALERT\n"
    "  see \"Desea borrar registro ?\"\n"
    "  press \"Si\"\n");
}

TEST(PosTicketScenario, ACodeAndAQuantityMakeALineAndItsTotalAndASupervisorLetsItBeDeleted) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("CierPto1.ZQ", kEntryScript);
  const std::string steps = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
                               kNewSupervisor + ticket_steps() +
                               "window MAIN\n"
                               "  press \"Cerrar la aplicación\"\n" +
                               app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // Leaving an empty ticket with Esc leaves the option.
  EXPECT_EQ(app_test::memowrit_text(folder, "ticket.txt"), "S");
  // The approval was logged under the action "03".
  EXPECT_EQ(app_test::column(folder, "PRUEBA/zqAprPos.dbf", "COD_ACC"), std::vector<std::string>{"03"});
}

// The same ticket from the menu's option: its loop proposes the ticket
// counter's number, and leaving the empty ticket ends the option.
TEST(PosTicketScenario, FromTheMenuTheTicketTakesALineAndLeavesEmpty) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("CierPto1.ZQ", "BROWSUPPOS()\r\n");
  folder.append_to_startup("PUBLIC LPARMBDPOS := \"01\"\r\nPUBLIC LPARMPRBSP := \"B\"\r\n");
  const std::string steps = u8(app_test::kCreateAdmin + app_test::kEnterPrueba + kNewSupervisor +
                               app_test::kPosOption +
                               ticket_steps() + app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_NE(r.transcript.find("P0000001"), std::string::npos);
  EXPECT_EQ(app_test::column(folder, "PRUEBA/zqAprPos.dbf", "COD_ACC"), std::vector<std::string>{"03"});
  // The terminal's record keeps the cashier for the next ticket.
  EXPECT_EQ(app_test::column(folder, "PRUEBA/zqcnttrm.dbf", "CAJRO"), std::vector<std::string>{"00014"});
}

// The cashier of a first ticket from the menu: a salesperson with no card
// under the sales account opens the card's creation; Esc there gives the
// field back, Aceptar creates the card and the cashier is taken at once
// (the creation does not come back); the sample's salesperson, who has his
// card, passes too, and the ticket then takes its line.
TEST(PosTicketScenario, TheCashierIsAnExistingSalespersonOrOneCreatedFromTheField) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("CierPto1.ZQ", "BROWSUPPOS()\r\n");
  folder.append_to_startup("PUBLIC LPARMBDPOS := \"01\"\r\nPUBLIC LPARMPRBSP := \"B\"\r\n");
  const std::string steps = u8(
      app_test::kCreateAdmin + app_test::kEnterPrueba + kNewSupervisor + app_test::kPosOption +
      "window DLG_POS\n"
      "  see \"Factura de Venta POS\"\n"
      "  set 103 \"15-01-2026\"\n"
      "  keys \"{Tab}\"\n"
      "  set 104 \"5.1.05.18\"\n"
      // A customer who has no salesperson card yet: its creation opens,
      // Esc there gives the field back.
      "  set 105 \"00012\"\n"
      "  keys \"{Enter}\"\n"
      "  expect-focus 105\n"
      // Again, and the card is created: the cashier is taken at once.
      "  keys \"{Enter}\"\n"
      "  see \"CLIENTE DE PRUEBA LTDA\"\n"
      "  expect-focus 113\n"
      // The sample's salesperson has his card: no creation.
      "  set 105 \"00014\"\n"
      "  keys \"{Enter}\"\n"
      "  see \"VENDEDOR DE PRUEBA\"\n"
      "  expect-focus 113\n"
      "  set 113 \"M001\"\n"
      "  keys \"{Enter}\"\n"
      "  set 116 \"2\"\n"
      "  keys \"{Enter}\"\n"
      "  see \"# Items: 1\"\n"
      "  see \"1,900.00\"\n"
      "  expect-focus 113\n"
      "  press \"Eliminar\"\n"
      "  see \"# Items: 0\"\n"
      "  keys \"{Esc}\"\n"
      "  keys \"{Esc}\"\n"
      "window ZQGETGES\n"
      "  see \"Creación de Ficha\"\n"
      "  see \"00012\"\n"
      "  press \"&Cancelar\"\n"
      "window ZQGETGES\n"
      "  see \"Creación de Ficha\"\n"
      "  press \"&Aceptar\"\n"
      "window DLG_CLAVESUP\n"
      "  set 11 \"k9\"\n"
      "  press \"Ingresar\"\n"
      "window title \"Intervención de SUPERVISOR.....\"\n"
      "  press \"Aceptar\"\n"
      "window ALERT\n"
      "  see \"Desea borrar registro ?\"\n"
      "  press \"Si\"\n" +
      app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // One card for the new cashier, and the terminal keeps the last one.
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQMAE.DBF", "APLICA", "CODIGO", "5.1.05.1800012"),
            std::vector<std::string>{"V"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/zqcnttrm.dbf", "CAJRO"), std::vector<std::string>{"00014"});
}

// A cashier whose card the user creates under another account and code
// than the ones typed: the header takes the card's, its name shows, and
// checking the cashier again passes without a new creation.
TEST(PosTicketScenario, ACashierCardCreatedUnderAnotherAccountAndCodeIsTheHeaders) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("CierPto1.ZQ", "BROWSUPPOS()\r\n");
  folder.append_to_startup("PUBLIC LPARMBDPOS := \"01\"\r\nPUBLIC LPARMPRBSP := \"B\"\r\n");
  const std::string steps = u8(
      app_test::kCreateAdmin + app_test::kEnterPrueba + kNewSupervisor + app_test::kPosOption +
      "window DLG_POS\n"
      "  set 103 \"15-01-2026\"\n"
      "  keys \"{Tab}\"\n"
      "  set 104 \"5.1.05.18\"\n"
      "  set 105 \"00098\"\n"
      "  keys \"{Enter}\"\n"
      "  see \"CAJERO NUEVO\"\n"
      "  see \"5.1.05.06\"\n"
      "  see \"00099\"\n"
      "  expect-focus 113\n"
      "  check-layout\n" +
      app_test::png_step(kShots, "DLG_POS_cajero.png") +
      "  focus 105\n"
      "  keys \"{Enter}\"\n"
      "  expect-focus 113\n"
      "  see \"CAJERO NUEVO\"\n"
      "  keys \"{Esc}\"\n"
      "  keys \"{Esc}\"\n"
      "window ZQGETGES\n"
      "  see \"Creación de Ficha\"\n"
      "  see \"00098\"\n"
      "  set 2001 \"5.1.05.06\"\n"
      "  set 2002 \"00099\"\n"
      "  set 2003 \"CAJERO NUEVO\"\n"
      "  set 2007 \"79111222\"\n"
      "  press \"&Aceptar\"\n" +
      app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQMAE.DBF", "APLICA", "CODIGO", "5.1.05.0600099"),
            std::vector<std::string>{"V"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/zqcnttrm.dbf", "CCONT_VND"), std::vector<std::string>{"5.1.05.06"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/zqcnttrm.dbf", "CAJRO"), std::vector<std::string>{"00099"});
}

}  // namespace
