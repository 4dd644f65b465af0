// The point of sale's price lookup and the ticket's customer data in the
// real program, called by name as the counter's keys call them (here from
// the company's entry script): the items with the terminal's price level
// and their stock, found by name as the user types, the choice told back;
// then the customer's data typed and kept for the ticket.
#include <gtest/gtest.h>

#include <string>

#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

constexpr const char* kShots = "pos_png";

constexpr const char* kEntryScript =
    "LPARMPRBSP := \"B\"\r\n"
    "MEMOWRIT(\"precio.txt\", SOLOPRECIOS())\r\n"
    "MEMOWRIT(\"cliente.txt\", IIF(CLIENTEPOS(), \"S\", \"N\") + \"|\" + OCLTEPOS:Nombre + \"|\" + OCLTEPOS:Nit + "
    "\"|\" + OCLTEPOS:Telf + \"|\" + OCLTEPOS:ServTec)\r\n";

// The row the list stood on when it closed, as the transcript shows it.
std::string current_row(const std::string& transcript) {
  const size_t at = transcript.find("\"> ");
  return at == std::string::npos ? std::string() : transcript.substr(at + 3, transcript.find('"', at + 3) - at - 3);
}

TEST(PriceLookupScenario, TheCashierFindsAnItemsPriceAndStockByNameAndTypesTheCustomersData) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("CierPto1.ZQ", kEntryScript);
  const std::string steps = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
                               "window EDITORVS2\n"
                               "  see \"Seleccione un dato\"\n"
                               "  see \"Precio POS\"\n"
                               "  see \"Existencia\"\n"
                               "  see \"TORNILLO HEXAGONAL 1/2\"\n"
                               "  check-layout\n"
                               "  set 102 \"NOMBRE\"\n"
                               "  focus 103\n"
                               "  keys \"cinta\"\n" +
                               app_test::png_step(kShots, "precios_pos.png") +
                               "  focus 101\n"
                               "  keys \"{Enter}\"\n"
                               "window CLIENTEPOS\n"
                               "  see \"Personalización Cliente POS\"\n"
                               "  see \"Servicio Técnico No.:\"\n"
                               "  set 111 \"MARÍA GÓMEZ\"\n"
                               "  set 112 \"52123456-7\"\n"
                               "  set 113 \"6015551234\"\n"
                               "  set 114 \"ST-0042\"\n"
                               "  check-layout\n" +
                               app_test::png_step(kShots, "cliente_pos.png") +
                               "  press \"Aceptar\"\n"
                               "window MAIN\n"
                               "  press \"Cerrar la aplicación\"\n" +
                               app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // "cinta" found the tape measure: its price of list B and its stock.
  const std::string row = current_row(r.transcript);
  EXPECT_EQ(row.substr(0, 4), "M001") << r.transcript;
  EXPECT_NE(row.find("| 950.00 |"), std::string::npos) << row;
  EXPECT_NE(row.find("| 20.000"), std::string::npos) << row;
  EXPECT_EQ(app_test::memowrit_text(folder, "precio.txt"), "M001");
  EXPECT_EQ(app_test::memowrit_text(folder, "cliente.txt"),
            "S|MARÍA GÓMEZ" + std::string(29, ' ') + "|52123456-7     |6015551234     |ST-0042        ");
}

// A ticket at the counter of a Toskari installation, DLG_POS opened by name
// with the company's tables open: the customer's data asked as the ticket
// starts, F8 in the code field shows the prices of the terminal's list B
// and gives the field back, F9 asks the customer's data again with what was
// typed; the empty ticket is left with Esc.
constexpr const char* kTicketScript =
    "OAEXT1:lHayCliEsp := .T.\r\n"
    "OAEXT1:cDllClie := \"Toskari.dll\"\r\n"
    "LPARMBDPOS := \"01\"\r\n"
    "LPARMPRBSP := \"B\"\r\n"
    "LPARMTPIVP := \"1\"\r\n"
    "LPARMLIMLB := 2\r\n"
    "G_APL := \"GES\"\r\n"
    "ZQABRE()\r\n"
    "lSalir := .F.\r\n"
    "DLGASTPOS(@lSalir)\r\n"
    "MEMOWRIT(\"cliente.txt\", OCLTEPOS:Nombre + \"|\" + OCLTEPOS:ServTec + \"|\" + IIF(lSalir, \"S\", \"N\"))\r\n";

TEST(PriceLookupScenario, AtTheCounterF8ShowsThePricesOfTheTerminalsListAndF9TheCustomersData) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("CierPto1.ZQ", kTicketScript);
  const std::string steps = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
                               "window CLIENTEPOS\n"
                               "  see \"Personalización Cliente POS\"\n"
                               "  set 111 \"TALLER EL PISTÓN\"\n"
                               "  set 114 \"ST-0099\"\n"
                               "  press \"Aceptar\"\n"
                               "window DLG_POS\n"
                               "  see \"Factura de Venta POS\"\n"
                               "  set 103 \"15-01-2026\"\n"
                               "  keys \"{Tab}\"\n"
                               "  set 104 \"4.1.35.05\"\n"
                               "  focus 113\n"
                               "  keys \"{F8}\"\n"
                               "  expect-focus 113\n"
                               "  see \"# Items: 0\"\n"
                               "  keys \"{F9}\"\n"
                               "  keys \"{Esc}\"\n"
                               "  keys \"{Esc}\"\n"
                               "window EDITORVS2\n"
                               "  see \"Precio POS\"\n"
                               "  set 102 \"COD.BARRAS\"\n"
                               "  focus 103\n"
                               "  keys \"0035\"\n"
                               "  check-layout\n" +
                               app_test::png_step(kShots, "precios_pos_f8.png") +
                               "  focus 101\n"
                               "  keys \"{Enter}\"\n"
                               "window CLIENTEPOS\n"
                               "  see \"TALLER EL PISTÓN\"\n"
                               "  see \"ST-0099\"\n"
                               "  set 114 \"ST-0100\"\n"
                               "  press \"Aceptar\"\n"
                               "window MAIN\n"
                               "  press \"Cerrar la aplicación\"\n" +
                               app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // The barcode ending 0035 is the screwdriver: list B's 480.00, 4 in stock.
  const std::string row = current_row(r.transcript);
  EXPECT_EQ(row.substr(0, 4), "D001") << r.transcript;
  EXPECT_NE(row.find("| 480.00 |"), std::string::npos) << row;
  EXPECT_NE(row.find("| 4.000"), std::string::npos) << row;
  EXPECT_EQ(app_test::memowrit_text(folder, "cliente.txt"),
            "TALLER EL PISTÓN" + std::string(24, ' ') + "|ST-0100        |S");
}

}  // namespace
