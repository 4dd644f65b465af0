// Sales invoices of the sample company in the real program, end to end
// through the dialogs a user sees. A financed invoice ("FL") of the
// sample's items of VAT classes A and B, sold in instalments with a down
// payment paid in cash, is registered from its summary: the pending header
// carries the plan and the mark of the down payment, and the company's
// tables hold its conversion rows, the payment and the cash receipt, each
// set summing as the books need.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

std::string png(const char* name) { return app_test::png_step("sales_png", name); }

// On entering PRUEBA: the VAT rates of the classes (A 16 %, B exempt), the
// document loop's variables of a new "FL" to the sample customer and its
// lines in the work table as the invoice dialog leaves them: 2 of D001 at
// 500 (class A) and 1 of M001 at 1000 (class B); then the finish.
const char* const kFinancedInvoice =
    "CREA_FIC(\"ZQwo1ges.ORG\", G_CAMINO + \"ZQWO1GES.DBF\")\r\n"
    "DBUSEAREA(.T., NIL, G_CAMINO + \"ZQWO1GES.DBF\", \"BUFFER\", .F.)\r\n"
    "BUFFER->(DBAPPEND())\r\n"
    "BUFFER->NO_PARTE := \"D001\"\r\nBUFFER->IVA := \"A\"\r\nBUFFER->BODEGA := \"01\"\r\n"
    "BUFFER->CANTIDAD := 2\r\nBUFFER->COSTO_TOT := 600\r\nBUFFER->PRECI_TOT := 1000\r\n"
    "BUFFER->(DBAPPEND())\r\n"
    "BUFFER->NO_PARTE := \"M001\"\r\nBUFFER->IVA := \"B\"\r\nBUFFER->BODEGA := \"01\"\r\n"
    "BUFFER->CANTIDAD := 1\r\nBUFFER->COSTO_TOT := 600\r\nBUFFER->PRECI_TOT := 1000\r\n"
    "PUBLIC IVA_A := 16, IVA_B := 0, IVA_C := 0, IVA_D := 0, G_REDONDEO := 2\r\n"
    "PUBLIC XTIPO := \"FL\", XNUMERO := \"00000000\", XEMISION := CTOD(\"31-01-2026\")\r\n"
    "PUBLIC XVENCE := XEMISION + 30, XPROV_CLI := \"00012\", MCTA_CXC := \"1.3.05.05\"\r\n"
    "PUBLIC MODIFICA := .F., PEDIDO := .F., XRECARGO := \"1\", XDESCUENTO := 0\r\n"
    "PUBLIC LVTAPLAZOS := .F., LHAYSERIE := .F., NCUOTAINIC := 0, NLAFAC := 0, LISTA_PEDIDO := \"\"\r\n"
    "PUBLIC MCTA_VENTA := \"5.1.05.18\", MDP_VENTA := \"00014\", MBODEGA := \"01\"\r\n"
    "PUBLIC XFNUMFAC := G_CAMINO + \"NUMFAC.MEM\", CONFORME := \" \", LPREGUNTA := .F.\r\n"
    "R := ZQTPRFAC()\r\n"
    "MEMOWRIT(\"fin.txt\", IIF(R, \"T\", \"F\") + \"|\" + CONFORME + \"|\" + XNUMERO)\r\n"
    "BUFFER->(DBCLOSEAREA())\r\n";

std::vector<std::string> col(const ProgramCopy& folder, const char* file, const char* field) {
  return app_test::column(folder, file, field);
}

long sum_of(const ProgramCopy& folder, const char* file, const char* field) {
  long cents = 0;
  for (const xb::Value& v : app_test::field_values(folder, file, field)) cents += std::lround(v.n() * 100);
  return cents;
}

TEST(SalesInvoiceScenario, AFinancedInvoiceWithADownPaymentWritesItsPlanPaymentAndReceipt) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("ZQESCOGE.ZQ", app_test::read_file(folder.file("ZQESCOGE.ZQ")) + kFinancedInvoice);
  // 2,000.00 of goods and 160.00 of VAT on the class-A line; below the
  // withholding concepts' thresholds nothing is withheld. 500 down leaves
  // 1,660.00 financed in three monthly instalments at 3.5 %.
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               "window Dlg_Fin_Vta\n"
                               "  see \"Resumen Factura Venta\"\n"
                               "  see \"2,000.00\"\n"
                               "  see \"160.00\"\n"
                               "  see \"2,160.00\"\n"
                               "  set 114 S\n"
                               "  set 130 2\n"
                               "  press 200\n"
                               "window Dlg_Plazos\n"
                               "  see \"2,160.00\"\n"
                               "  see \"4.2.10.05\"\n"
                               "  set 102 \"500\"\n"
                               "  set 104 \"3\"\n"
                               "  press \"Generar Serie\"\n"
                               "  see \"L003/003\"\n"
                               "  check-layout\n" +
                               png("plazos_factura_fl.png") +
                               "  press \"Aceptar\"\n"
                               "window Dlg_FormPag1\n"
                               "  see \"TOTAL PAGO:\"\n"
                               "  set 113 \"EF\"\n"
                               "  set 116 \"500\"\n"
                               "  focus 115\n"
                               "  press 200\n"
                               "window MAIN\n"
                               "  press \"Cerrar la aplicación\"\n" +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  const std::string out = app_test::memowrit_text(folder, "fin.txt");
  ASSERT_EQ(r.status, 0) << r.err << r.transcript << out;
  ASSERT_EQ(out.substr(0, 4), "T|S|") << out;
  const std::string number = out.substr(4);
  ASSERT_EQ(number, "00000001") << "counter 1's number";

  // The header: the plan, the down payment's mark, the total and VAT by class.
  EXPECT_EQ(col(folder, "PRUEBA/ZQPDTFAC.DBF", "TIPO"), std::vector<std::string>{"FL"});
  EXPECT_EQ(col(folder, "PRUEBA/ZQPDTFAC.DBF", "NUMERO"), std::vector<std::string>{number});
  EXPECT_EQ(col(folder, "PRUEBA/ZQPDTFAC.DBF", "TOTAL_FAC"), std::vector<std::string>{"2160"});
  EXPECT_EQ(col(folder, "PRUEBA/ZQPDTFAC.DBF", "TOT_A"), std::vector<std::string>{"160"});
  EXPECT_EQ(col(folder, "PRUEBA/ZQPDTFAC.DBF", "NUMGIRO"), std::vector<std::string>{"3"});
  EXPECT_EQ(col(folder, "PRUEBA/ZQPDTFAC.DBF", "F_PAGO"), std::vector<std::string>{"R"});
  EXPECT_EQ(col(folder, "PRUEBA/ZQPDTGIN.DBF", "NO_PARTE"), (std::vector<std::string>{"D001", "M001"}));

  // The conversion rows: the receivable replaced by three instalments and
  // the interest income; they sum to zero.
  const char* fin = "PRUEBA/ZQPDTFIN.DBF";
  EXPECT_EQ(col(folder, fin, "TIPO"), (std::vector<std::string>{"CA", "LT", "LT", "LT", "IN"}));
  EXPECT_EQ(col(folder, fin, "NUMERO")[1], "L001/003");
  EXPECT_EQ(col(folder, fin, "NUMFAC"), std::vector<std::string>(5, number));
  EXPECT_EQ(col(folder, fin, "COMPROBA"), std::vector<std::string>(5, "D0000001")) << "counter 17";
  EXPECT_EQ(app_test::field_values(folder, fin, "MONTO")[0].n(), -1660);
  EXPECT_EQ(sum_of(folder, fin, "MONTO"), 0);

  // The down payment paid in cash and its cash receipt of counter 15:
  // cash against the customer's receivable.
  const char* abf = "PRUEBA/ZQPDTABF.DBF";
  EXPECT_EQ(col(folder, abf, "EMISOR"), std::vector<std::string>{"EFECTIVO"});
  EXPECT_EQ(col(folder, abf, "VALOR_PAGO"), std::vector<std::string>{"500"});
  EXPECT_EQ(col(folder, abf, "NUMERO"), std::vector<std::string>{number});
  const char* crc = "PRUEBA/ZQPDTCRC.DBF";
  EXPECT_EQ(col(folder, crc, "CODIGO"), (std::vector<std::string>{"1.1.05.05", "1.3.05.05"}));
  EXPECT_EQ(col(folder, crc, "MONTO"), (std::vector<std::string>{"500", "-500"}));
  EXPECT_EQ(col(folder, crc, "COMPROBA"), (std::vector<std::string>{"00000001", "00000001"}));
}

}  // namespace
