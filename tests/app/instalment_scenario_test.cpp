// An instalment sale's plan in the real program: the document's variables
// set as the finish of a sales invoice leaves them, the instalment dialog
// builds a series of twelve with a down payment, shows the financial model,
// and the down payment is paid in the payment form (a cheque's issuer list
// looked at and left, then cash above the amount): the plan, the interest
// account and the payment rows with their change are what the program
// keeps. Each dialog passes the layout check and is drawn for review.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

TEST(InstalmentScenario, APlanWithItsDownPaymentPaidInCash) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // 1100 with 100 withheld leaves 1000; 300 down, 700 in twelve at 3.5 %.
  const std::string script =
      "DBCREATE(\"PRUEBA\\ZQemisor.dbf\", {{\"TIPO\", \"C\", 2, 0}, {\"EMISOR\", \"C\", 12, 0}})\r\n"
      "DBUSEAREA(.T., NIL, \"PRUEBA\\ZQemisor.dbf\", \"EMI\", .F.)\r\n"
      "EMI->(DBAPPEND())\r\nEMI->TIPO := \"BC\"\r\nEMI->EMISOR := \"BANCO UNO\"\r\n"
      "EMI->(DBAPPEND())\r\nEMI->TIPO := \"BC\"\r\nEMI->EMISOR := \"BANCO DOS\"\r\n"
      "EMI->(DBCLOSEAREA())\r\n"
      "PUBLIC XTIPO := \"FL\"\r\n"
      "PUBLIC XNUMERO := \"00000042\"\r\n"
      "PUBLIC XEMISION := CTOD(\"31-01-2026\")\r\n"
      "PUBLIC XTOTAL_FAC := 1100\r\n"
      "PUBLIC XRETEFAVOR := 60\r\n"
      "PUBLIC XRETIVA := 30\r\n"
      "PUBLIC XRETICA := 10\r\n"
      "PUBLIC NCUOTAINIC := 0\r\n"
      "PUBLIC MODIFICA := .F.\r\n"
      "PUBLIC LVTAPLAZOS := .T.\r\n"
      "PUBLIC LHAYSERIE := .F.\r\n"
      "PUBLIC XNUMGIRO := 1\r\n"
      "PUBLIC XINTERES := 0\r\n"
      "PUBLIC MDP_VENTA := \"00101\"\r\n"
      "PUBLIC LPLAN := DLGVTAPLAZO()\r\n"
      "MEMOWRIT(\"plazos.txt\", IIF(LPLAN, \"S\", \"N\") + \"|\" + STR(LEN(ASERIE), 3) + \"|\" + "
      "STR(NCUOTAINIC, 7, 2) + \"|\" + STR(XNUMGIRO, 3) + \"|\" + STR(XINTERES, 5, 2) + \"|\" + "
      "DTOC(ASERIE[1][2]) + \"|\" + DTOC(ASERIE[2][2]) + \"|\" + STR(ASERIE[12][6], 5, 2))\r\n";
  folder.write("ZQESCOGE.ZQ", app_test::read_file(folder.file("ZQESCOGE.ZQ")) + script);
  const std::string entered = app_test::kCreateAdmin + app_test::kEnterPrueba;
  const std::string steps =
      "window Dlg_Plazos\n"
      "  see \"Parámetros para Venta a Plazos\"\n"
      "  see \"1,000.00\"\n"
      "  set 102 \"300\"\n"
      "  set 104 \"12\"\n"
      "  set 108 \"4.2.10.10\"\n"
      "  press \"Generar Serie\"\n"
      "  see \"L001/012\"\n"
      "  see \"Total capital:\"\n"
      "  check-layout\n" +
      app_test::png_step("sales_png", "dlg_plazos.png") +
      "  press 203\n"
      "  press \"Aceptar\"\n"
      "window Dlg_Modelo_Fin\n"
      "  see \"Modelo Financiero:\"\n"
      "  check-layout\n" +
      app_test::png_step("sales_png", "modelo_financiero.png") +
      "  press \"Ok\"\n"
      "window Dlg_FormPag1\n"
      "  see \"TOTAL PAGO:\"\n"
      "  set 113 \"CH\"\n"
      "  set 113 \"EF\"\n"
      "  set 116 \"500\"\n"
      "  focus 115\n"
      "  see \"200.00\"\n"
      "  check-layout\n" +
      app_test::png_step("sales_png", "dlg_formpag1.png") +
      "  press 200\n"
      "window Dlg_Selec_Emis\n"
      "  see \"BANCO UNO\"\n"
      "  check-layout\n" +
      app_test::png_step("sales_png", "dlg_selec_emis.png") +
      "  press \"Cancelar\"\n";
  const std::string scenario = entered + steps + app_test::kLoginAndLeave.substr(entered.size());
  auto r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  const std::string out = app_test::memowrit_text(folder, "plazos.txt");
  ASSERT_EQ(r.status, 0) << r.err << r.transcript << out;
  // Twelve instalments from the invoice's 31 January, month ends kept; the
  // last leaves nothing owed.
  EXPECT_EQ(out, "S| 12| 300.00| 12| 3.50|28-02-2026|31-03-2026| 0.00");
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQWOR10.DBF", "CTA_COBIN"), std::vector<std::string>{"4.2.10.10"});
  const char* rows = "PRUEBA/ABCDEFGH.001/temporpg.dbf";
  EXPECT_EQ(app_test::column(folder, rows, "EMISOR"), (std::vector<std::string>{"EFECTIVO", "CAMBIO"}));
  EXPECT_EQ(app_test::column(folder, rows, "VALOR_PAGO"), (std::vector<std::string>{"500", "-200"}));
  EXPECT_EQ(app_test::column(folder, rows, "NUMERO"), (std::vector<std::string>{"00000042", "00000042"}));
}

}  // namespace
