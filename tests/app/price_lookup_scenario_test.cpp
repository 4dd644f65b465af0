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

}  // namespace
