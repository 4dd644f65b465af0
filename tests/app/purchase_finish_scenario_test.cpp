// The finish of a purchase in the real program: ZQTPRCMP over a work table
// of two goods lines shows "Resumen Factura Compra"; other charges typed in
// it are spread over the goods' costs, and registering without printing
// stores the header and lines under the number typed, moves counter 6 to
// its successor, keeps the number in NUMCMP.MEM and the supplier's prices;
// ACTUBASPREPRV by name rewrites the price row of the current line.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/sales_steps.h"
#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

std::string png(const char* name) { return app_test::png_step("purchases_png", name); }

// The terminal's work table BUFFER (made from the pending lines' structure)
// with lines {item, quantity, cost} of class A from supplier 00077.
std::string buffer_script(const std::vector<std::tuple<const char*, int, int>>& lines) {
  std::string s =
      "DBUSEAREA(.T., NIL, G_CAMINO + \"ZQPDTGIN\", \"PG\", .T.)\r\n"
      "aEst := PG->(DBSTRUCT())\r\n"
      "PG->(DBCLOSEAREA())\r\n"
      "cTerm := RIGHT(ALLTRIM(STRTRAN(USER, \"\\\", \"\")), 3)\r\n"
      "DBCREATE(G_CAMINO + \"ZQC\" + cTerm, aEst)\r\n"
      "DBUSEAREA(.T., NIL, G_CAMINO + \"ZQC\" + cTerm, \"BUFFER\", .F.)\r\n";
  for (const auto& [item, quantity, cost] : lines)
    s += std::string("BUFFER->(DBAPPEND())\r\n") + "BUFFER->PROV_CLI := \"00077\"\r\n" + "BUFFER->NO_PARTE := \"" +
         item + "\"\r\n" + "BUFFER->IVA := \"A\"\r\n" + "BUFFER->CANTIDAD := " + std::to_string(quantity) +
         "\r\n" + "BUFFER->COSTO_TOT := " + std::to_string(cost) + "\r\n";
  return s +
         "PUBLIC XEMISION := DATE(), XVENCE := DATE() + 45, XPROV_CLI := \"00077\", XCTA_CXP := \"2.2.05.01\"\r\n"
         "PUBLIC MODIFICA := .F., XRECARGO := \"1\", LISTA_PEDIDO := \"\", XBODEGA := \"01\"\r\n"
         "PUBLIC IVA_A := 16, IVA_B := 0, IVA_C := 0, IVA_D := 0, G_REDONDEO := 2\r\n"
         "PUBLIC CONFORME := \" \", LPREGUNTA := .F.\r\n";
}

// On entering PRUEBA: goods lines of 3,000 and 1,000, a new "CC" typed as
// number 00000120, and the finish; then the first line's price by name.
const std::string kFinishOverBuffer =
    buffer_script({{"A001", 3, 3000}, {"A002", 1, 1000}}) +
    "PUBLIC XTIPO := \"CC\", XNUMERO := \"00000120\", PEDIDO := .F., XFNUMDOC := G_CAMINO + \"NUMCMP.MEM\"\r\n"
    "PUBLIC XTIPO_DOC := \"30\", MTIPO_DOC := \"45\", MNUM_DOC := \"15-04-2026\"\r\n"
    "R := ZQTPRCMP()\r\n"
    "BUFFER->(DBGOTO(1))\r\n"
    "BUFFER->TIPO := \"CC\"\r\n"
    "BUFFER->NUMERO := \"00000999\"\r\n"
    "BUFFER->COSTO_TOT := 3600\r\n"
    "MEMOWRIT(\"fin.txt\", IIF(R, \"T\", \"F\") + \"|\" + CONFORME + \"|\" + XNUMERO + \"|\" + "
    "IIF(ACTUBASPREPRV(), \"T\", \"F\"))\r\n"
    "BUFFER->(DBCLOSEAREA())\r\n";

TEST(PurchaseFinishScenario, ChargesTypedInTheSummaryGoIntoTheCostsOfThePurchaseRegistered) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("ZQESCOGE.ZQ", app_test::read_file(folder.file("ZQESCOGE.ZQ")) + kFinishOverBuffer);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window Dlg_Fin_Cmp\n"
                                  "  see \"Resumen Factura Compra\"\n"
                                  "  see \"Total mercancía:\"\n"
                                  "  see \"Otros cargos:\"\n"
                                  "  see \"4,000.00\"\n"
                                  "  see \"4,640.00\"\n"
                                  "  set 105 \"1000\"\n"
                                  "  keys \"{Tab}\"\n"
                                  "  see \"5,000.00\"\n"
                                  "  see \"5,800.00\"\n"
                                  "  check-layout\n") +
                               png("resumen_factura_compra.png") +
                               u8(app_test::kRegisterWithoutPrinting +
                                  "window MAIN\n"
                                  "  press \"Cerrar la aplicación\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::memowrit_text(folder, "fin.txt"), "T|S|00000120|T");
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTCMP.DBF", "TOTAL_CMP"), std::vector<std::string>{"5800"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTCMP.DBF", "TOTCARGO"), std::vector<std::string>{"1000"});
  // The credit days and due date as the header's fields hold them.
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTCMP.DBF", "TIPO_DOC"), std::vector<std::string>{"45"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTCMP.DBF", "NUM_DOC"), std::vector<std::string>{"15-04-2026"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "COSTO_TOT"), (std::vector<std::string>{"3750", "1250"}));
  // The save's prices, then the first line's rewritten in place by name.
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPREPRV.DBF", "COSTO_UNI"), (std::vector<std::string>{"1200", "1250"}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPREPRV.DBF", "NUMERO"),
            (std::vector<std::string>{"00000999", "00000120"}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI")[5], "00000121");
  EXPECT_NE(app_test::read_file(folder.file("PRUEBA/NUMCMP.MEM")).find("00000120"), std::string::npos);
}

// An order whose lines are worth nothing: its summary "Resumen Pedido
// Compra" refuses to register it and goes back to the lines; with a cost
// it is registered under counter 7's number, which moves on, with no
// supplier prices kept.
const std::string kOrderOverBuffer =
    buffer_script({{"A001", 10, 0}}) +
    "PUBLIC XTIPO := \"cc\", XNUMERO := \"\", PEDIDO := .T., XFNUMDOC := G_CAMINO + \"NUMPCMP.MEM\"\r\n"
    "R1 := ZQTPRCMP()\r\n"
    "MEMOWRIT(\"ped.txt\", IIF(R1, \"T\", \"F\") + CONFORME + \"|\" + XNUMERO)\r\n"
    "BUFFER->(DBCLOSEAREA())\r\n";

// An order of goods at no cost (samples asked of the supplier) is stored
// whole under counter 7's number.
TEST(PurchaseFinishScenario, AnOrderWorthNothingIsStoredWholeUnderCounterSeven) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("ZQESCOGE.ZQ", app_test::read_file(folder.file("ZQESCOGE.ZQ")) + kOrderOverBuffer);
  const std::vector<std::string> before = app_test::column(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI");
  ASSERT_GE(before.size(), 7u);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window Dlg_Fin_Cmp\n"
                                  "  see \"Resumen Pedido Compra\"\n"
                                  "  check-layout\n") +
                               png("resumen_pedido_compra.png") +
                               u8("  see \"0.00\"\n" + app_test::kRegisterWithoutPrinting +
                                  "window MAIN\n"
                                  "  press \"Cerrar la aplicación\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  const std::string number = before[6];
  EXPECT_EQ(app_test::memowrit_text(folder, "ped.txt"), "TS|" + number);
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTCMP.DBF", "TIPO"), std::vector<std::string>{"cc"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTCMP.DBF", "NUMERO"), std::vector<std::string>{number});
  EXPECT_NE(app_test::column(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI")[6], number);
  EXPECT_TRUE(app_test::column(folder, "PRUEBA/ZQPREPRV.DBF", "NO_PARTE").empty());
  EXPECT_NE(app_test::read_file(folder.file("PRUEBA/NUMPCMP.MEM")).find(number), std::string::npos);
}

}  // namespace
