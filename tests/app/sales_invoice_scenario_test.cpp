// Sales invoices of the sample company in the real program, end to end
// through the dialogs a user sees. A credit invoice ("FC") typed in the
// invoice dialog with a line of each VAT class, one line refused above its
// stock first, registered and printed through the print script: what the
// dialog showed is what the pending tables and the counter keep, the header
// is marked printed, and the pending picker refuses to change or delete it
// until a supervisor approves one change. A financed invoice ("FL") of the
// sample's items of VAT classes A and B, sold in instalments with a down
// payment paid in cash, is registered from its summary: the pending header
// carries the plan and the mark of the down payment, and the company's
// tables hold its conversion rows, the payment and the cash receipt, each
// set summing as the books need.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/sales_steps.h"
#include "app/zq_run.h"
#include "xbase/mem_file.h"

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

// The VAT rates of the classes as the program folder keeps them: A 16 %,
// the others exempt.
void vat_a_16(const ProgramCopy& folder) {
  std::vector<xb::MemVar> rates;
  for (const char* c : {"A", "B", "C", "D"}) {
    rates.push_back({std::string("IVA_") + c, xb::Value::num(std::string(c) == "A" ? 16 : 0, 5, 2)});
    rates.push_back({std::string("IVA_") + c + "S", xb::Value::num(0, 5, 2)});
  }
  folder.write("IVA.MEM", xb::encode_mem(rates));
}

std::vector<std::string> col(const ProgramCopy& folder, const char* file, const char* field) {
  return app_test::column(folder, file, field);
}

long sum_of(const ProgramCopy& folder, const char* file, const char* field) {
  long cents = 0;
  for (const xb::Value& v : app_test::field_values(folder, file, field)) cents += std::lround(v.n() * 100);
  return cents;
}

// The print script of this test: it says what it was asked to print and
// that it printed.
constexpr const char* kTestPrint =
    "MEMOWRIT(\"impreso.txt\", OAP99:cModulo + \"|\" + XTIPO + \"|\" + XNUMERO)\r\n"
    "LIMPRIMIO := .T.\r\n";

TEST(SalesInvoiceScenario, ACreditInvoiceTypedInItsDialogIsPrintedLockedAndChangedOnceApproved) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  vat_a_16(folder);
  folder.write("PRUEBA/zqLlamag", kTestPrint);
  // D001 holds 4 units: 5 are refused in the invoice option of a terminal
  // that may not sell without stock; 2 are taken. With M001 (class B, 1 at
  // 1,000) the invoice is 2,000.00 with 160.00 of VAT.
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window MAIN\n"
      "  menu \"Seguridad/Supervisores P.O.S.\"\n"
      "  menu \"Módulos/Ventas-Compras/Transacciones/Facturas de Venta\"\n"
      "  press \"Cerrar la aplicación\"\n"
      // A supervisor who may approve the change of a printed invoice.
      "window Dlg_SupPOS\n"
      "  press \"Nuevo\"\n"
      "  press \"Salir\"\n"
      "window DLG_DATOSSUP\n"
      "  set 11 \"MARTA\"\n"
      "  set 13 \"M1\"\n"
      "  press \"Grabar\"\n"
      "window DLG_VENTAS\n" +
      app_test::kSampleCustomerHeader +
      "  press \"Incluír\"\n"
      "  set 113 \"d001\"\n"
      "  keys \"{Tab}\"\n"
      "  see \"DESTORNILLADOR DE PALA\"\n"
      "  set 116 \"01\"\n"
      "  set 117 \"5\"\n"
      "  keys \"{Tab}\"\n"
      "  expect-focus 117\n"
      "  set 117 \"2\"\n"
      "  set 118 \"500\"\n"
      "  set 119 \"0\"\n"
      "  keys \"{Enter}\"\n"
      "  set 113 \"m001\"\n"
      "  keys \"{Tab}\"\n"
      "  set 116 \"01\"\n"
      "  set 117 \"1\"\n"
      "  set 118 \"1000\"\n"
      "  set 119 \"0\"\n"
      "  keys \"{Enter}\"\n"
      "  see \"# Items: 2\"\n"
      "  see \"IVA: 160.00\"\n"
      "  see \"Total: 2,160.00\"\n"
      "  keys \"{Esc}\"\n" +
      png("dlg_ventas_clases_a_b.png") +
      "  check-layout\n"
      "  press \"Terminar\"\n"
      "window MSGALERT\n"
      "  see \"Cantidad mayor que la existencia actual\"\n"
      "  see \"Stock en Bodega  [01]:\"\n"
      "  press \"Aceptar\"\n"
      "window Dlg_Fin_Vta\n"
      "  see \"2,000.00\"\n"
      "  see \"160.00\"\n"
      "  see \"2,160.00\"\n"
      "  set 130 1\n"
      "  press 200\n"
      // Registering to print offers the choice of the option's format; the
      // terminal keeps the first, the invoice format of the installation.
      "window ALERT\n"
      "  see \"Desea seleccionar Formato ?\"\n"
      "  press \"No\"\n"
      "window ALERT\n"
      "  see \"Desea trabajar con otro comprobante\"\n"
      "  press \"Si\"\n"
      // The printed invoice can be neither changed nor deleted.
      "window MuestraPend\n"
      "  see \"Ventas en el Pendiente\"\n"
      "  see \"00000001\"\n"
      "  press \"Modif/Elim\"\n"
      "window ALERT\n"
      "  press \"Modificar\"\n"
      "window title \"Atención, no se puede modificar factura.....\"\n"
      "  see \"La Factura  FC 00000001  ya fue impresa, por lo que, conforme a\"\n"
      "  see \"requerimientos de la DIAN, no puede ser modificada.\"\n"
      "  press \"Aceptar\"\n"
      "window MuestraPend\n"
      "  press \"Modif/Elim\"\n"
      "window ALERT\n"
      "  press \"Eliminar\"\n"
      "window title \"Atención, no se puede eliminar factura.....\"\n"
      "  see \"requerimientos de la DIAN, no puede ser eliminada.\"\n"
      "  press \"Aceptar\"\n"
      // With the supervisor's approval F12 opens it for one change: it is
      // registered again, now without printing.
      "window MuestraPend\n"
      "  focus 150\n"
      "  keys \"{F12}\"\n"
      "  press \"Modif/Elim\"\n"
      "window DLG_CLAVESUP\n"
      "  set 11 \"m1\"\n"
      "  press \"Ingresar\"\n"
      "window title \"Intervención de SUPERVISOR.....\"\n"
      "  press \"Aceptar\"\n"
      "window title \"Atención...\"\n"
      "  see \"Ha habilitado temporalmente la edición de Factura ya impresa.\"\n"
      "  press \"Aceptar\"\n"
      "window ALERT\n"
      "  press \"Modificar\"\n"
      "window DLG_VENTAS\n"
      "  see \"00000001\"\n"
      "  see \"# Items: 2\"\n"
      "  see \"Total: 2,160.00\"\n"
      "  press \"Terminar\"\n"
      "window Dlg_Fin_Vta\n"
      "  see \"2,160.00\"\n"
      "  set 130 2\n"
      "  press 200\n"
      "window ALERT\n"
      "  see \"Desea trabajar con otro comprobante\"\n"
      "  press \"No\"\n" +
      app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // Counter 1 gave its number and moved on (the change took none); the
  // number is remembered.
  const std::string number = "00000001";
  EXPECT_EQ(app_test::memowrit_text(folder, "impreso.txt"), "GES42|FC|" + number);
  EXPECT_EQ(col(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI")[0], "00000002");
  EXPECT_NE(app_test::read_file(folder.file("PRUEBA/NUMFAC.MEM")).find(number), std::string::npos);
  // The header as the dialog showed it, with VAT and bases by class; the
  // change registered without printing leaves it to be printed again.
  const char* fac = "PRUEBA/ZQPDTFAC.DBF";
  const std::pair<const char*, const char*> header[] = {
      {"TIPO", "FC"},         {"NUMERO", "00000001"}, {"CLIENTE", "00012"}, {"CTA_CXC", "1.3.05.05"},
      {"TOTAL_FAC", "2160"}, {"TOT_A", "160"},       {"TOT_B", "0"},       {"IBASE_A", "1000"},
      {"IBASE_B", "1000"},   {"RECARGO", "1"},       {"GES", "FVT"}};
  for (const auto& [field, value] : header) EXPECT_EQ(col(folder, fac, field), std::vector<std::string>{value}) << field;
  const auto printed = app_test::field_values(folder, fac, "LIMPRE");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_TRUE(printed[0].is_logical() && !printed[0].l());
  // The lines in the order typed, each with its class, warehouse and amount.
  const char* gin = "PRUEBA/ZQPDTGIN.DBF";
  EXPECT_EQ(col(folder, gin, "NO_PARTE"), (std::vector<std::string>{"D001", "M001"}));
  EXPECT_EQ(col(folder, gin, "IVA"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(col(folder, gin, "CANTIDAD"), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(col(folder, gin, "PRECI_TOT"), (std::vector<std::string>{"1000", "1000"}));
  EXPECT_EQ(col(folder, gin, "BODEGA"), (std::vector<std::string>{"01", "01"}));
  EXPECT_EQ(col(folder, gin, "NUMERO"), std::vector<std::string>(2, number));
}

// On a terminal that may sell without stock the same line above stock is
// warned about and taken.
TEST(SalesInvoiceScenario, ALineAboveStockIsTakenWhereTheTerminalMaySellWithoutStock) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  vat_a_16(folder);
  folder.append_to_startup("PUBLIC LPARMINFAC := .T.\r\n");
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window MAIN\n"
      "  menu \"Módulos/Ventas-Compras/Transacciones/Facturas de Venta\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window DLG_VENTAS\n" +
      app_test::kSampleCustomerHeader +
      "  press \"Incluír\"\n"
      "  set 113 \"d001\"\n"
      "  keys \"{Tab}\"\n"
      "  set 116 \"01\"\n"
      "  set 117 \"5\"\n"
      "  keys \"{Tab}\"\n"
      "  expect-focus 118\n"
      "  set 118 \"500\"\n"
      "  set 119 \"0\"\n"
      "  keys \"{Enter}\"\n"
      "  see \"Total: 2,900.00\"\n"
      "  keys \"{Esc}\"\n"
      "  press \"Terminar\"\n"
      "window MSGALERT\n"
      "  see \"Stock en Bodega  [01]:   4.00\"\n"
      "  press \"Aceptar\"\n"
      "window Dlg_Fin_Vta\n"
      "  set 130 2\n"
      "  press 200\n"
      "window ALERT\n"
      "  see \"Desea trabajar con otro comprobante\"\n"
      "  press \"No\"\n" +
      app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(col(folder, "PRUEBA/ZQPDTGIN.DBF", "CANTIDAD"), std::vector<std::string>{"5"});
  EXPECT_EQ(col(folder, "PRUEBA/ZQPDTFAC.DBF", "TOTAL_FAC"), std::vector<std::string>{"2900"});
}

// A return keeps the number the user typed and takes none from counter 1;
// its line's quantity goes back into stock as a negative one.
TEST(SalesInvoiceScenario, AReturnKeepsItsTypedNumber) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  vat_a_16(folder);
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window MAIN\n"
      "  menu \"Módulos/Ventas-Compras/Transacciones/Facturas de Venta\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window DLG_VENTAS\n"
      // The kind first, then the return's own number.
      "  set 102 \"FD Devolución\"\n"
      "  set 101 \"00000777\"\n"
      "  keys \"{Tab}\"\n"
      "  see \"00000777\"\n" +
      app_test::kSampleCustomerHeader +
      "  press \"Incluír\"\n"
      "  set 113 \"d001\"\n"
      "  keys \"{Tab}\"\n"
      "  set 116 \"01\"\n"
      "  set 117 \"1\"\n"
      "  set 118 \"500\"\n"
      "  set 119 \"0\"\n"
      "  keys \"{Enter}\"\n"
      "  keys \"{Esc}\"\n"
      "  press \"Terminar\"\n"
      "window Dlg_Fin_Vta\n"
      "  set 130 2\n"
      "  press 200\n"
      "window ALERT\n"
      "  see \"Desea trabajar con otro comprobante\"\n"
      "  press \"No\"\n" +
      app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(col(folder, "PRUEBA/ZQPDTFAC.DBF", "TIPO"), std::vector<std::string>{"FD"});
  EXPECT_EQ(col(folder, "PRUEBA/ZQPDTFAC.DBF", "NUMERO"), std::vector<std::string>{"00000777"});
  EXPECT_EQ(col(folder, "PRUEBA/ZQPDTGIN.DBF", "NUMERO"), std::vector<std::string>{"00000777"});
  EXPECT_EQ(col(folder, "PRUEBA/ZQPDTGIN.DBF", "CANTIDAD"), std::vector<std::string>{"-1"});
  EXPECT_EQ(col(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI")[0], "00000001") << "counter 1 untouched";
}

// The number typed before the kind is chosen, and the kind changed back and
// forth: a return registers the number typed for it, an invoice the number
// its counter proposes, whatever the order of the choices.
TEST(SalesInvoiceScenario, TheKindChosenAfterTheNumberKeepsAReturnsTypedNumber) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  struct Case {
    const char* name;
    std::string header;  // steps on the number and the kind
    const char* kind;
    const char* number;
  };
  const std::string type_777 = "  set 101 \"00000777\"\n";
  const std::string to_fd = "  set 102 \"FD Devolución\"\n";
  const std::string to_fc = "  set 102 \"FC Crédito\"\n";
  const std::vector<Case> cases = {
      {"number, then return", type_777 + to_fd + "  see \"00000777\"\n" + png("dlg_ventas_devolucion.png"), "FD",
       "00000777"},
      {"number, return, invoice, return",
       type_777 + to_fd + to_fc + "  see \"00000001\"\n" + to_fd + "  see \"00000777\"\n", "FD", "00000777"},
      {"number, return, invoice", type_777 + to_fd + to_fc + "  see \"00000001\"\n", "FC", "00000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramCopy folder;
    vat_a_16(folder);
    const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                                 "window MAIN\n"
                                 "  menu \"Módulos/Ventas-Compras/Transacciones/Facturas de Venta\"\n"
                                 "  press \"Cerrar la aplicación\"\n"
                                 "window DLG_VENTAS\n" +
                                 c.header +
                                 "  set 103 \"15-01-2026\"\n"
                                 "  keys \"{Tab}\"\n"
                                 "  set 104 \"1.3.05.05\"\n"
                                 "  set 105 \"00012\"\n"
                                 "  keys \"{Tab}\"\n"
                                 "  press \"Incluír\"\n"
                                 "  set 113 \"d001\"\n"
                                 "  keys \"{Tab}\"\n"
                                 "  set 116 \"01\"\n"
                                 "  set 117 \"1\"\n"
                                 "  set 118 \"500\"\n"
                                 "  set 119 \"0\"\n"
                                 "  keys \"{Enter}\"\n"
                                 "  keys \"{Esc}\"\n"
                                 "  press \"Terminar\"\n"
                                 "window Dlg_Fin_Vta\n"
                                 "  set 130 2\n"
                                 "  press 200\n"
                                 "window ALERT\n"
                                 "  see \"Desea trabajar con otro comprobante\"\n"
                                 "  press \"No\"\n" +
                                 app_test::kAnswerClosingQuestion;
    auto r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
    EXPECT_EQ(col(folder, "PRUEBA/ZQPDTFAC.DBF", "TIPO"), std::vector<std::string>{c.kind});
    EXPECT_EQ(col(folder, "PRUEBA/ZQPDTFAC.DBF", "NUMERO"), std::vector<std::string>{c.number});
  }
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
