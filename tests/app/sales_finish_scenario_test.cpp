// The finish of a sales invoice in the real program: ZQTPRFAC over a work
// table of two lines shows "Resumen Factura Venta", and registering without
// printing stores the header and lines with counter 1's number and keeps
// that number in NUMFAC.MEM.
#include <gtest/gtest.h>

#include <string>

#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

std::string png(const char* name) { return app_test::png_step("sales_png", name); }

// On entering PRUEBA: a work table BUFFER with a line of class A and one of
// class B, the document loop's variables of a new "FC", and the finish.
const char* const kFinishOverBuffer =
    "DBUSEAREA(.T., NIL, G_CAMINO + \"ZQPDTGIN\", \"PG\", .T.)\r\n"
    "aEst := PG->(DBSTRUCT())\r\n"
    "PG->(DBCLOSEAREA())\r\n"
    "DBCREATE(G_CAMINO + \"ZQWO1GES\", aEst)\r\n"
    "DBUSEAREA(.T., NIL, G_CAMINO + \"ZQWO1GES\", \"BUFFER\", .F.)\r\n"
    "BUFFER->(DBAPPEND())\r\n"
    "BUFFER->NO_PARTE := \"A001\"\r\n"
    "BUFFER->IVA := \"A\"\r\n"
    "BUFFER->CANTIDAD := 1\r\n"
    "BUFFER->PRECI_TOT := 1000\r\n"
    "BUFFER->(DBAPPEND())\r\n"
    "BUFFER->NO_PARTE := \"A002\"\r\n"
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
                               u8("  set 130 2\n"
                                  "  press 200\n"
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

}  // namespace
