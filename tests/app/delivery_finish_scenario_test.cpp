// The finish of a delivery note in the real program. Called by name from
// the company's entry script over a work table of the document format: a
// note worth less than nothing is refused with its message, Esc in the choice goes
// back to the lines, and registering without printing takes counter 5,
// writes the pending header with the open period, the lines under the
// number and NUMALB.MEM. Through the menu: a note typed in the
// delivery-note option, Esc in the choice back on its lines, then
// registered; registered and printed, the format picked first and the
// saved note printed by the loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sales_steps.h"
#include "app/zq_run.h"
#include "dbf/engine.h"
#include "xbase/runtime.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

// A note of the sample customer whose one line (60 of A001) is first worth
// -6,000, then 6,000; the finish is run three times.
const char* const kScript =
    "CREA_FIC(\"ZQwo1ges.ORG\", \"PRUEBA\\REMFIN.DBF\")\r\n"
    "DBUSEAREA(.T., , \"PRUEBA\\REMFIN.DBF\", \"BUFFER\", .F.)\r\n"
    "G_REDONDEO := 2\r\n"
    "XTIPO := \"FA\"\r\n"
    "XNUMERO := \"00000000\"\r\n"
    "XPROV_CLI := \"00012\"\r\n"
    "XEMISION := CTOD(\"15-01-2026\")\r\n"
    "XVENCE := CTOD(\"14-02-2026\")\r\n"
    "MCTA_CXC := \"1.3.05.05\"\r\n"
    "MBODEGA := \"01\"\r\n"
    "MOBSERVAC := \"Entrega en bodega\"\r\n"
    "MODIFICA := .F.\r\n"
    "LISTA_PEDIDO := \"\"\r\n"
    "LCANCTODO := .F.\r\n"
    "LPREGUNTA := .F.\r\n"
    "XFNUMALB := G_CAMINO + \"NUMALB.MEM\"\r\n"
    "DBAPPEND()\r\n"
    "FIELDPUT(FIELDPOS(\"PROV_CLI\"), \"00012\")\r\n"
    "FIELDPUT(FIELDPOS(\"NO_PARTE\"), \"A001\")\r\n"
    "FIELDPUT(FIELDPOS(\"TIPO\"), \"FA\")\r\n"
    "FIELDPUT(FIELDPOS(\"CANTIDAD\"), 60)\r\n"
    "FIELDPUT(FIELDPOS(\"BULTOS\"), 5)\r\n"
    "FIELDPUT(FIELDPOS(\"IVA\"), \"A\")\r\n"
    "FIELDPUT(FIELDPOS(\"BODEGA\"), \"01\")\r\n"
    "FIELDPUT(FIELDPOS(\"PRECI_TOT\"), -6000)\r\n"
    "DBCOMMIT()\r\n"
    "LCERO := ZQTPRALB()\r\n"
    "CCERO := CONFORME\r\n"
    "FIELDPUT(FIELDPOS(\"PRECI_TOT\"), 6000)\r\n"
    "DBCOMMIT()\r\n"
    "LESC := ZQTPRALB()\r\n"
    "CESC := CONFORME\r\n"
    "LREG := ZQTPRALB()\r\n"
    "MEMOWRIT(\"remfin.txt\", IF(LCERO, \"S\", \"N\") + CCERO + IF(LESC, \"S\", \"N\") + CESC + "
    "IF(LREG, \"S\", \"N\") + CONFORME + IF(LPREGUNTA, \"S\", \"N\") + \"|\" + XNUMERO + \"|\" + G_PERIODO)\r\n"
    "BUFFER->(DBCLOSEAREA())\r\n";

// Each picture goes to the delivery_png directory through png_step, which turns a file name into a
// scenario step.
std::string png(const char* name) { return app_test::png_step("delivery_png", name); }

// The company's entry script runs kScript, which calls ZQTPRALB three times over one work-table
// line: first worth -6000, then 6000 twice. The dialog answers below are matched to those three
// calls in order.
TEST(DeliveryFinishScenario, ANoteWorthLessThanNothingIsRefusedEscGoesBackAndRegisterTakesCounterFive) {
  // The runtime and the table engine are set up before this test reads the company's tables
  // itself.
  xb::init_runtime();
  dbf::init_engine();
  ProgramCopy folder;
  // Appending rather than replacing keeps the entry script's own steps, so the company is entered
  // as usual before the finish runs.
  folder.write("ZQESCOGE.ZQ", app_test::read_file(folder.file("ZQESCOGE.ZQ")) + kScript);
  const std::vector<std::string> before = app_test::column(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI");
  // Counter 5 is row index 4 of NUM_INI, so fewer than five rows would leave before[4] out of
  // range.
  ASSERT_GE(before.size(), 5u);
  const std::string entered = app_test::kCreateAdmin + app_test::kEnterPrueba;
  // The first call is refused with its alert. The second is left with Esc. The third takes choice
  // 2, registering without printing. substr drops the first entered.size() characters of
  // kLoginAndLeave, so only its leaving steps are appended; this holds only while that constant
  // opens with the same entry text.
  const std::string steps = u8(entered +
                               "window DLG_FIN_REM\n"
                               "  see \"Terminar Remisión\"\n"
                               "  expect-focus 101\n"
                               "  set 101 2\n"
                               "  press OK\n"
                               "window MSGALERT\n"
                               "  see \"no se registra\"\n"
                               "  press \"Aceptar\"\n"
                               "window DLG_FIN_REM\n"
                               "  check-layout\n" +
                               png("DLG_FIN_REM.png") +
                               "  keys \"{Esc}\"\n"
                               "window DLG_FIN_REM\n"
                               "  set 101 2\n"
                               "  press OK\n" +
                               app_test::kLoginAndLeave.substr(entered.size()));
  // A nonzero status stops the test, since every later check reads what the run wrote.
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;

  // Refused and back to the lines twice, then registered under counter 5.
  const std::string number = before[4];
  // The script wrote seven one-letter flags, then "|number|period".
  const std::string text = app_test::memowrit_text(folder, "remfin.txt");
  // The seven letters are LCERO, CCERO, LESC, CESC, LREG, CONFORME and LPREGUNTA. So "NNNNSSS"
  // means the refusal and the Esc both returned false with CONFORME "N", and the third call
  // returned true with CONFORME "S" and LPREGUNTA true.
  ASSERT_EQ(text.substr(0, 7), "NNNNSSS") << text;
  // XNUMERO must hold the value counter 5 had before the run.
  EXPECT_NE(text.find("|" + number), std::string::npos) << text << " " << number;
  // The period is the text after the last '|', the script's G_PERIODO.
  const std::string period = text.substr(text.rfind('|') + 1);
  // Taking counter 5 moves its NUM_INI away from the number just used.
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI")[4] != number, true);
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTALB.DBF", "NUMERO"), (std::vector<std::string>{number}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTALB.DBF", "CLIENTE"), (std::vector<std::string>{"00012"}));
  // The pending header is stamped with the open period the script saw.
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTALB.DBF", "ALBPER"), (std::vector<std::string>{period}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTALB.DBF", "OBSERV1"),
            (std::vector<std::string>{"Entrega en bodega"}));
  // The single FA line is stored under the note's number with its 60 units.
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "NUMERO", "TIPO", "FA"),
            (std::vector<std::string>{number}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "CANTIDAD", "TIPO", "FA"),
            (std::vector<std::string>{"60"}));
  // NUMALB.MEM keeps the number of the registered note.
  EXPECT_NE(app_test::read_file(folder.file("PRUEBA/NUMALB.MEM")).find(number), std::string::npos);
}

// Same registration as the first test, but the note is typed in the menu's delivery-note option
// instead of being built by a script.
TEST(DeliveryFinishScenario, ANoteTypedInTheOptionGoesBackToItsLinesOnEscAndIsRegistered) {
  xb::init_runtime();
  dbf::init_engine();
  ProgramCopy folder;
  const std::vector<std::string> before = app_test::column(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI");
  // As above, counter 5 must exist for before[4].
  ASSERT_GE(before.size(), 5u);
  // M001 has 20 units in warehouse 01 of the sample company.
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window MAIN\n"
      "  menu \"Módulos/Ventas-Compras/Transacciones/Remisiones\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window DLG_REMISIONES\n" +
      app_test::kSampleCustomerHeader + app_test::delivery_note_line("M001", "12", "1", "12") +
      "  see \"# Items: 1\"\n"
      "  keys \"{Esc}\"\n"
      "  press \"Terminar\"\n"
      // Back on the note's lines.
      "  see \"# Items: 1\"\n"
      "  press \"Terminar\"\n"
      "window DLG_FIN_REM\n"
      "  expect-focus 101\n"
      "  keys \"{Esc}\"\n"
      "window DLG_FIN_REM\n"
      "  set 101 2\n"
      "  press OK\n" +
      app_test::kNoOtherDocument + app_test::kAnswerClosingQuestion;
  // The scenario holds accented menu text, hence u8. It uses two Esc presses: one in the lines
  // returns to them before Terminar, and one in DLG_FIN_REM returns to the choice before option 2
  // registers.
  const app_test::RunResult r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << "\n" << r.transcript;
  const std::string number = before[4];
  EXPECT_NE(app_test::column(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI")[4], number);
  const char* notes = "PRUEBA/ZQPDTALB.DBF";
  EXPECT_EQ(app_test::column(folder, notes, "NUMERO"), (std::vector<std::string>{number}));
  EXPECT_EQ(app_test::column(folder, notes, "CLIENTE"), (std::vector<std::string>{"00012"}));
  EXPECT_EQ(app_test::column(folder, notes, "CTA_CXC"), (std::vector<std::string>{"1.3.05.05"}));
  // A registered note is not annulled, so its ANUL is false.
  const std::vector<xb::Value> annulled = app_test::field_values(folder, notes, "ANUL");
  ASSERT_EQ(annulled.size(), 1u);
  EXPECT_FALSE(annulled[0].l());
  // Only the count is checked here: one header carries a period.
  EXPECT_EQ(app_test::column(folder, notes, "ALBPER").size(), 1u);
  const char* lines = "PRUEBA/ZQPDTGIN.DBF";
  EXPECT_EQ(app_test::column(folder, lines, "NUMERO", "TIPO", "FA"), (std::vector<std::string>{number}));
  EXPECT_EQ(app_test::column(folder, lines, "CANTIDAD", "TIPO", "FA"), (std::vector<std::string>{"12"}));
  // delivery_note_line("M001", "12", "1", "12") gives 12 units in 1 box, so BULTOS is 1.
  EXPECT_EQ(app_test::column(folder, lines, "BULTOS", "TIPO", "FA"), (std::vector<std::string>{"1"}));
  EXPECT_NE(app_test::read_file(folder.file("PRUEBA/NUMALB.MEM")).find(number), std::string::npos);
}

// The print script of this test: it says what it was asked to print and
// that it printed.
constexpr const char* kTestPrint =
    "MEMOWRIT(\"impreso.txt\", OAP99:cModulo + \"|\" + OAP99:cFormato + \"|\" + XTIPO + \"|\" + XNUMERO)\r\n"
    "LIMPRIMIO := .T.\r\n";

// Choice 1 registers and prints. The format question is answered yes and REM1 is kept in
// BROWSEFRM.
TEST(DeliveryFinishScenario, RegisterAndPrintPicksTheFormatAndTheSavedNoteIsPrinted) {
  xb::init_runtime();
  dbf::init_engine();
  ProgramCopy folder;
  // PRUEBA/zqLlamag is replaced by kTestPrint, so printing only writes what it was asked for into
  // impreso.txt and sets LIMPRIMIO.
  folder.write("PRUEBA/zqLlamag", kTestPrint);
  const std::vector<std::string> before = app_test::column(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI");
  // Counter 5 is read from row index 4 again.
  ASSERT_GE(before.size(), 5u);
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window MAIN\n"
      "  menu \"Módulos/Ventas-Compras/Transacciones/Remisiones\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window DLG_REMISIONES\n" +
      app_test::kSampleCustomerHeader + app_test::delivery_note_line("M001", "", "", "3") +
      "  keys \"{Esc}\"\n"
      "  press \"Terminar\"\n"
      "window DLG_FIN_REM\n"
      "  set 101 1\n"
      "  press OK\n"
      "window ALERT\n"
      "  see \"Desea seleccionar Formato\"\n"
      "  press \"Si\"\n"
      "window BROWSEFRM\n"
      "  see \"REM1\"\n"
      "  press \"Continuar\"\n" +
      app_test::kNoOtherDocument + app_test::kAnswerClosingQuestion;
  // The status is checked before the tables and impreso.txt are read.
  const app_test::RunResult r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << "\n" << r.transcript;
  const std::string number = before[4];
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTALB.DBF", "NUMERO"), (std::vector<std::string>{number}));
  // The line was typed with empty box fields ("" and ""), and it is stored with BULTOS -1.
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "BULTOS", "TIPO", "FA"), (std::vector<std::string>{"-1"}));
  const std::string printed = app_test::memowrit_text(folder, "impreso.txt");
  // Everything up to the last '|' is module, format and type. GES43, REM1 and FA show that the
  // picked format reached the print loop.
  EXPECT_EQ(printed.substr(0, printed.rfind('|') + 1), "GES43|REM1|FA|") << printed;
  // The number follows the last '|', proving the note that was printed is the one just saved.
  EXPECT_NE(printed.find(number), std::string::npos) << printed;
}

}  // namespace
