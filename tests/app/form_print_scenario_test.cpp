// The invoice form of a text printer in the real program: the installed
// format script "ZQFACN.XF", run as the print script runs it, prints a
// pending invoice on the pre-printed form FACT_NOR to the terminal's normal
// printer port, which the port map sends to a file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;
using xb::Value;

// A pending invoice FC 00000123 of two items of class A and a comment line.
void pending_invoice(const ProgramCopy& folder) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& W = dbf::workareas();
  W.select(0);
  dbf::WorkArea& p = W.open(folder.file("PRUEBA/ZQPDTGIN.DBF").string(), "PONER", {true});
  const struct {
    const char* item;
    const char* vat;
    double quantity, amount;
  } lines[] = {{"A001", "A", 2, 1000}, {"A002", "A", 1, 500}, {"ENTREGA INMEDIATA", "", 0, 0}};
  for (const auto& l : lines) {
    ASSERT_TRUE(p.append_blank());
    p.put(p.field_index("TIPO"), Value::str("FC"));
    p.put(p.field_index("NUMERO"), Value::str("00000123"));
    p.put(p.field_index("NO_PARTE"), Value::str(l.item));
    p.put(p.field_index("IVA"), Value::str(l.vat));
    p.put(p.field_index("CANTIDAD"), Value::num(l.quantity, -1, 2));
    p.put(p.field_index("PRECI_TOT"), Value::num(l.amount, -1, 2));
  }
  p.commit();
  W.close_all();
}

TEST(FormPrintScenario, TheInvoiceFormScriptPrintsAPendingInvoiceToTheMappedPort) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  pending_invoice(folder);
  const std::string out = folder.file("factura.prn").string();
  // The terminal's normal printer, wherever its set-up puts it.
  std::ofstream(folder.file("Puertos.map"), std::ios::binary) << "LPT1 = device " << out << "\nLPT2 = device " << out
                                                              << "\n";
  // What the sales loop leaves for its print script, then the script itself,
  // at company entry.
  std::ofstream(folder.file("ZQESCOGE.ZQ"), std::ios::binary | std::ios::app)
      << "PUBLIC XTIPO := \"FC\", XNUMERO := \"00000123\", XPROV_CLI := \"00012\", WFORMA := \"FAC\"\r\n"
      << "PUBLIC XEMISION := CTOD(\"15-01-2026\"), XVENCE := CTOD(\"14-02-2026\"), XTOTAL_FAC := 1740\r\n"
      << "PUBLIC IVA_A := 16, XRECARGO := \"1\", LESFACNOR := .T., LIMPRIMIO := .F.\r\n"
      << "EJECUTAR(\"ZQFACN.XF\")\r\n"
      << "MEMOWRIT(\"impreso.txt\", IIF(LIMPRIMIO, \"S\", \"N\"))\r\n";
  auto r = app_test::run_zq(folder, {app_test::kLoginAndLeave, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::read_file(folder.file("impreso.txt")).substr(0, 1), "S");
  const std::string printed = app_test::read_file(out);
  for (const std::string& text :
       {std::string("EMPRESA DE PRUEBA   NIT 900000001-1"), std::string("FACTURA DE VENTA  FC 00000123"),
        std::string("Cliente: 00012 CLIENTE DE PRUEBA LTDA"), std::string("A001            TORNILLO HEXAGONAL 1/2"),
        std::string("                ENTREGA INMEDIATA"), std::string("SUBTOTAL                      1,500.00"),
        std::string("BASE IMP.    16.00 %          1,500.00"), std::string("CUOTA I.V.A. 16.00 %"),
        std::string("CUOTA I.V.A. 16.00 %            240.00"), std::string("TOTAL FACTURA                 1,740.00"),
        std::string("                ******************************")})
    EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
  EXPECT_NE(printed.find('\x0C'), std::string::npos) << "the form ends with its page";
}

}  // namespace

namespace {

// The text-mode helpers by name in the program: a line total typed as a
// unit price, the price level, the delivery-note units against the stock,
// and a refused total told to the user.
TEST(FormPrintScenario, TheTextModeHelpersAnswerByNameInTheProgram) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  std::ofstream(folder.file("ZQESCOGE.ZQ"), std::ios::binary | std::ios::app)
      << "PUBLIC XCANTIDAD := 4, XPRECI_TOT := 0, XPRECIO := 0, XMODCLI := \" \"\r\n"
      << "PUBLIC XCAN_BUL := 12, XBULTOS := 5, XEXACT := 59, NO_IN_INV := .F.\r\n"
      << "MEMOWRIT(\"ayudas.txt\", IIF(CONVPRE(\"X12.5\"), \"S\", \"N\") + STR(XPRECI_TOT, 8, 2) + STR(XPRECIO, 8, 2)"
         " + IIF(TFACMOD(), XMODCLI, \"?\") + IIF(TVALBUL(), \"S\", \"N\") + STR(XCANTIDAD, 4)"
         " + IIF(CONVPRE(\"-5\"), \"S\", \"N\") + STR(XPRECI_TOT, 8, 2))\r\n";
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window MSGSTOP\n"
                                  "  see \"el total de la línea debe estar entre 0 y 9,999,999,999.99\"\n"
                                  "  press \"Aceptar\"\n"
                                  "window MAIN\n"
                                  "  press \"Cerrar la aplicación\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::read_file(folder.file("ayudas.txt")).substr(0, 32), "S   50.00   12.50AN  60N   50.00");
}

}  // namespace

namespace {

// The print question of the text-mode screens by name in the program: the
// point-of-sale one leaves the print block in CLIPBOARD on yes; the other
// asks for the format first. The
// arrow keys of a comment line answer the field to move to.
TEST(FormPrintScenario, ThePrintQuestionLeavesThePrintBlockInTheProgram) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  std::ofstream(folder.file("ZQESCOGE.ZQ"), std::ios::binary | std::ios::app)
      << "PRIVATE cImpresion := IIF(IMP_FACPV(\"A\"), \"S\", \"N\") + STR(ASC(CLIPBOARD), 4)\r\n"
      << "cImpresion += IIF(IMP_FAC(\"F\"), \"S\", \"N\") + STR(LEN(CLIPBOARD), 2)\r\n"
      << "MEMOWRIT(\"imprimir.txt\", cImpresion + STR(UP_COMMENT(20), 3) + STR(DO_COMMENT(20), 3))\r\n";
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window ALERT\n"
                                  "  see \"¿ Desea imprimir la rem. de mercan. ?\"\n"
                                  "  check-layout\n"
                                  "  png \"" + folder.file("imprimir_pregunta.png").string() + "\"\n"
                                  "  press \"Si\"\n"
                                  "window ALERT\n"
                                  "  see \"¿ Desea imprimir la factura ?\"\n"
                                  "  press \"Si\"\n"
                                  "window BROWSEFRM\n"
                                  "  press \"Continuar\"\n"
                                  "window MAIN\n"
                                  "  press \"Cerrar la aplicación\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::read_file(folder.file("imprimir.txt")).substr(0, 14), "S 219S 1 14 21");
}

}  // namespace

namespace {

// The text screen as a user sees it in the program: the customer screen of
// the text-mode document entry (DISCLI: a known customer and an unknown
// one) and a script's bar chart (GRAFV1) are read, pictured and checked
// while their routine waits for a key, which the scenario then types.
TEST(FormPrintScenario, TextScreensAreShownPicturedAndChecked) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  const struct {
    const char* script;
    const char* seen;
    const char* picture;
  } cases[] = {
      {"PUBLIC XPROV_CLI := \"00012\"\r\nZQABRE()\r\nDISCLI()\r\nMEMOWRIT(\"tecla.txt\", STR(INKEY(0), 3))\r\n",
       "Cliente: 00012  CLIENTE DE PRUEBA LTDA", "discli.png"},
      {"PUBLIC XPROV_CLI := \"77777\"\r\nZQABRE()\r\nDISCLI()\r\nMEMOWRIT(\"tecla.txt\", STR(INKEY(0), 3))\r\n",
       "Cliente: 77777  ** NO REGISTRADO **", "discli_no_registrado.png"},
      {"GRAFV1({{120, \"Enero\"}, {300, \"Febrero\"}, {240, \"Marzo\"}}, .T., \"Ventas por mes\", \"2026\", \"\")\r\n"
       "MEMOWRIT(\"tecla.txt\", STR(LASTKEY(), 3))\r\n",
       "Ventas por mes", "grafv1.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    ProgramCopy folder;
    std::ofstream(folder.file("ZQESCOGE.ZQ"), std::ios::binary | std::ios::app) << c.script;
    const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                                 u8("window PANTALLA\n"
                                    "  see \"" + std::string(c.seen) + "\"\n" +
                                    app_test::png_step("text_screens_png", c.picture) +
                                    "  check-layout\n"
                                    "  keys \"{Enter}\"\n"
                                    "window MAIN\n"
                                    "  press \"Cerrar la aplicación\"\n") +
                                 app_test::kAnswerClosingQuestion;
    auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
    EXPECT_EQ(app_test::read_file(folder.file("tecla.txt")).substr(0, 3), " 13");
  }
}

}  // namespace

namespace {

// The arrow keys of the text-mode line screen bound by name, as its script
// binds them, in a prompt of twenty fields: Up on the 18th goes back to the
// 14th, where a line begins; Down moves on to the 15th.
TEST(FormPrintScenario, TheArrowKeysBoundToTheCommentLineMoveTheFocus) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  std::string lines = "SETKEY(5, {|p, l, v| UP_COMMENT(p, l, v)})\r\nSETKEY(24, {|p, l, v| DO_COMMENT(p, l, v)})\r\n";
  std::string mask = "{";
  for (int i = 1; i <= 20; ++i) {
    const std::string v = "XCAMPO" + std::to_string(i);
    lines += "PRIVATE " + v + " := SPACE(5)\r\n";
    mask += std::string(i > 1 ? ", " : "") + "{\"Campo " + std::to_string(i) + ":\", \"" + v + "\"}";
  }
  folder.append_to_startup(lines + "LEER_DATOS(" + mask + "}, \"Renglón\")\r\n" +
                           "MEMOWRIT(\"campos.txt\", XCAMPO14 + \"|\" + XCAMPO15)\r\n");
  const std::string scenario = u8(
      "window LEER_DATOS\n"
      "  focus 118\n"
      "  keys \"{Up}\"\n"
      "  expect-focus 114\n"
      "  set 114 \"A001\"\n"
      "  focus 114\n"
      "  keys \"{Down}\"\n"
      "  expect-focus 115\n"
      "  set 115 \"texto\"\n"
      "  press \"Continuar\"\n" + app_test::kLoginAndLeave);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::memowrit_text(folder, "campos.txt"), "A001 |texto");
}

}  // namespace
