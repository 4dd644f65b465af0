// Sales orders and quotations in the real program, through the menu and the
// sales dialog a user sees: an order takes counter 3 and a quotation
// counter 4, both remember their number in NUMPFAC.MEM, and their pending
// headers carry the family "PED" or "COT". An order may ask for more than
// the stock: the warning is shown and the line is taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sales_steps.h"
#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

std::string png(const char* name) { return app_test::png_step("sales_png", name); }

std::vector<std::string> col(const ProgramCopy& folder, const char* file, const char* field) {
  return app_test::column(folder, file, field);
}

// In the summary: registered and printed, the format the terminal has (no
// choice), shown on screen.
const std::string kRegisterAndShow =
    "  set 130 1\n"
    "  press 200\n" +
    app_test::kListedFormatOnScreen;

// The dialog's steps for one document of the sample customer with 10 of
// D001 (4 in stock) at 500: the stock warning, then the line is taken and
// the summary answered with `finish`.
std::string one_line_document(const std::string& window_steps, const std::string& finish = app_test::kRegisterWithoutPrinting) {
  return "window DLG_VENTAS\n" + window_steps +
         "  set 103 \"15-01-2026\"\n"
         "  keys \"{Tab}\"\n"
         "  set 104 \"1.3.05.05\"\n"
         "  set 105 \"00012\"\n"
         "  keys \"{Tab}\"\n"
         "  press \"Incluír\"\n"
         "  set 113 \"d001\"\n"
         "  keys \"{Tab}\"\n"
         "  set 116 \"01\"\n"
         "  set 117 \"10\"\n"
         "  keys \"{Tab}\"\n"
         "  set 118 \"500\"\n"
         "  set 119 \"0\"\n"
         "  keys \"{Enter}\"\n"
         "  see \"# Items: 1\"\n"
         "  keys \"{Esc}\"\n" +
         "  press \"Terminar\"\n"
         "window MSGALERT\n"
         "  see \"Cantidad mayor que la existencia actual\"\n"
         "  see \"Stock en Bodega  [01]:\"\n"
         "  press \"Aceptar\"\n"
         "window Dlg_Fin_Vta\n"
         "  see \"Resumen Pedido Venta\"\n" +
         finish + app_test::kNoOtherDocument + app_test::kAnswerClosingQuestion;
}

TEST(SalesOrderScenario, OrdersAndQuotationsTakeTheirOwnCountersAndPassTheStock) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  const struct {
    const char* menu;
    const char* title;
    size_t counter;  // row of ZQDOCUM
    const char* family;
    const char* picture;
  } cases[] = {
      {"Pedidos de Venta", "Pedido de Venta", 3, "PED", "dlg_pedido_venta.png"},
      {"Cotizaciones", "Cotización", 4, "COT", "dlg_cotizacion.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    ProgramCopy folder;
    const std::vector<std::string> before = col(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI");
    ASSERT_GE(before.size(), 4u);
    const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                                 "window MAIN\n"
                                 "  menu \"Módulos/Ventas-Compras/Transacciones/" +
                                 c.menu +
                                 "\"\n"
                                 "  press \"Cerrar la aplicación\"\n" +
                                 one_line_document("  see \"" + std::string(c.title) + "\"\n" + "  see \"fc Crédito\"\n" +
                                                   png(c.picture) + "  check-layout\n");
    auto r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
    // The counter of the option gave its number and moved on; the
    // invoices' counter did not move.
    const std::vector<std::string> after = col(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI");
    const std::string number = before[c.counter - 1];
    EXPECT_NE(after[c.counter - 1], number);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(app_test::read_file(folder.file("PRUEBA/NUMPFAC.MEM")).find(number), std::string::npos);
    const char* fac = "PRUEBA/ZQPDTFAC.DBF";
    EXPECT_EQ(col(folder, fac, "TIPO"), std::vector<std::string>{"fc"});
    EXPECT_EQ(col(folder, fac, "NUMERO"), std::vector<std::string>{number});
    EXPECT_EQ(col(folder, fac, "GES"), std::vector<std::string>{c.family});
    EXPECT_EQ(col(folder, "PRUEBA/ZQPDTGIN.DBF", "CANTIDAD"), std::vector<std::string>{"10"});
  }
}

// "Registrar e imprimir" of an order or a quotation prints it in its
// option's format: the printed text is shown on screen with the saved
// number and the document's own title.
TEST(SalesOrderScenario, AnOrderOrQuotationRegisteredAndPrintedIsShown) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  const struct {
    const char* menu;
    size_t counter;  // row of ZQDOCUM
    const char* printed_title;
  } cases[] = {{"Pedidos de Venta", 3, "PEDIDO DE VENTA  fc "}, {"Cotizaciones", 4, "COTIZACION  fc "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    ProgramCopy folder;
    const std::vector<std::string> before = col(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI");
    ASSERT_GE(before.size(), 4u);
    const std::string number = before[c.counter - 1];
    const std::string shown = "window LEAME\n"
                              "  see \"" + std::string(c.printed_title) + number + "\"\n"
                              "  see \"D001\"\n"
                              "  close\n";
    const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                                 "window MAIN\n"
                                 "  menu \"Módulos/Ventas-Compras/Transacciones/" +
                                 c.menu +
                                 "\"\n"
                                 "  press \"Cerrar la aplicación\"\n" +
                                 one_line_document("", kRegisterAndShow + shown);
    auto r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
    EXPECT_EQ(col(folder, "PRUEBA/ZQPDTFAC.DBF", "NUMERO"), std::vector<std::string>{number});
  }
}

}  // namespace
