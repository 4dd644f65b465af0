// The record card and the pick list in the real program: a start-up script
// opens small tables and shows their cards; the add, modify and delete
// buttons run the company's numbered scripts (no area code) or the area's
// routines by name (area code "TST", which no part of this program has),
// and a pick list chooses a row.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <filesystem>
#include <string>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"
#include "xbase/settings.h"
#include "xbase/std_strings.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

const std::string kCards =
    "field CODIGO C 3\n"
    "field NOMBRE C 20\n"
    "row 100 | CAJA\n"
    "row 200 | BANCOS\n"
    "row 300 | CLIENTES\n";
const std::string kEmpty =
    "field CODIGO C 3\n"
    "field NOMBRE C 20\n";

// The company's numbered scripts: add, modify and delete on the card's
// table (the runner selects it for them).
const std::string kAdd = "DBAPPEND()\r\nFIELDPUT(1, \"900\")\r\nFIELDPUT(2, \"NUEVA TARJETA\")\r\nDBCOMMIT()\r\nDBUNLOCK()\r\n";
const std::string kModify = "RLOCK()\r\nFIELDPUT(2, \"CAJA MODIFICADA\")\r\nDBCOMMIT()\r\nDBUNLOCK()\r\n";
const std::string kDelete = "RLOCK()\r\nDBDELETE()\r\nDBCOMMIT()\r\nDBUNLOCK()\r\n";

const std::string kStartLines =
    "PUBLIC XAPL := \"\"\r\n"
    "DBUSEAREA(.T., NIL, \"PRUEBA\\VACIA.DBF\", \"VACIA\", .T.)\r\n"
    "BROWFICHA2(\"\", {\"CODIGO\", \"NOMBRE\"}, {\"Código \", \"Nombre               \"}, \"Tabla vacía\")\r\n"
    "DBCLOSEAREA()\r\n"
    "DBUSEAREA(.T., NIL, \"PRUEBA\\TARJETAS.DBF\", \"TARJ\", .T.)\r\n"
    "BROWFICHA2(\"\", {\"CODIGO\", \"NOMBRE\"}, {\"Código \", \"Nombre               \"}, \"Tarjetas\")\r\n"
    "XAPL := \"TST\"\r\n"
    "BROWFICHA(\"\", {\"CODIGO\", \"NOMBRE\"}, {\"Código \", \"Nombre               \"}, \"Tarjetas\")\r\n"
    "PUBLIC B_M := {{\"C¢digo\", \"CODIGO\"}, {\"Nombre\", \"NOMBRE\", , , 20}}\r\n"
    "PUBLIC LCANCSELE := .F.\r\n"
    "DBGOTOP()\r\n"
    "EDITORVS()\r\n"
    "PUBLIC cElegido := TARJ->NOMBRE\r\n"
    "PUBLIC lCancelo := LCANCSELE\r\n"
    "DBCLOSEAREA()\r\n";

using app_test::kLoginAndLeave;

// Pictures for review go to the build folder.
std::string png(const std::string& name) {
  const auto dir = std::filesystem::path(ZQ_BINARY_DIR) / "app_png";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

std::vector<std::string> rows_of(const ProgramCopy& folder, const std::string& table) {
  xb::init_runtime();
  dbf::init_engine();
  xb::settings().deleted = true;
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.read_only = true;
  dbf::WorkArea& a = dbf::workareas().open(folder.file("PRUEBA/" + table).string(), "LEIDO", opt);
  std::vector<std::string> rows;
  for (a.go_top(); !a.eof(); a.skip(1))
    rows.push_back(a.get(0).s() + " " + xb::rtrim_text(a.get(1).s()));
  dbf::workareas().close(a.number());
  return rows;
}

TEST(RecordCardScenario, CardsRunTheCompanysScriptsOrTheAreasRoutinesAndAPickListChooses) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write_table("PRUEBA/TARJETAS.DBF", kCards);
  folder.write_table("PRUEBA/VACIA.DBF", kEmpty);
  folder.write("PRUEBA/ZQ2INC", kAdd);
  folder.write("PRUEBA/ZQ6MOD", kModify);
  folder.write("PRUEBA/ZQ7ELI", kDelete);
  // The start-up script is read in the tables' code page, as the program
  // reads it.
  folder.append_to_startup(kStartLines);
  const std::string scenario = u8(
      // The empty table: no rows, and Nuevo runs the add script.
      "window FoldFicha\n"
      "  see \"Ficha General\"\n"
      "  check-layout\n"
      "  press \"Nuevo\"\n"
      "  see \"NUEVA TARJETA\"\n"
      "  press \"Salir\"\n"
      // Three cards: modify the first, delete the last, which leaves the
      // grid on the new last row.
      "window FoldFicha\n"
      "  set 101 \"CAJA\"\n"
      "  press \"Modificar\"\n"
      "  see \"CAJA MODIFICADA\"\n"
      "  set 101 \"CLIENTES\"\n"
      "  press \"Borrar\"\n"
      "  png \"" + png("ficha_tarjetas.png") + "\"\n"
      "  press \"Salir\"\n"
      // With the area code the add action is the routine ZQINCTST: this
      // program has none, so the error handler names it.
      "window FoldFicha\n"
      "  press \"Nuevo\"\n"
      "  press \"Salir\"\n"
      "window ERRORDLG\n"
      "  see \"ZQINCTST\"\n"
      "  press \"Omitir\"\n"
      // The pick list: type-ahead in the name column, then choose.
      "window EDITORVS\n"
      "  check-layout\n"
      "  set 102 \"NOMBRE\"\n"
      "  focus 103\n"
      "  keys \"BAN\"\n"
      "  png \"" + png("lista_tarjetas.png") + "\"\n"
      "  press \"Seleccionar\"\n" +
      kLoginAndLeave);
  app_test::RunOptions o;
  o.scenario = scenario;
  o.args = {app_test::kTerminalArg};
  o.stop_after_dump = false;
  const auto r = app_test::run_zq(folder, o);
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(rows_of(folder, "VACIA.DBF"), std::vector<std::string>{"900 NUEVA TARJETA"});
  EXPECT_EQ(rows_of(folder, "TARJETAS.DBF"), (std::vector<std::string>{"100 CAJA MODIFICADA", "200 BANCOS"}));
  // After the delete the card stood on the new last row.
  EXPECT_NE(r.transcript.find("> 200 | BANCOS"), std::string::npos) << r.transcript;
  // The pick list chose the row its type-ahead found.
  EXPECT_EQ(app_test::dump_line(r.dump, "CELEGIDO"), "CELEGIDO C \"BANCOS              \"") << r.dump.substr(0, 300);
  EXPECT_EQ(app_test::dump_line(r.dump, "LCANCELO"), "LCANCELO L .F.");
}

// Alt+F1 in a card list runs the calculator, which takes the keys that
// follow (a Down and the closing Esc among them): the list keeps its row
// and stays open, and the table keeps its rows.
TEST(RecordCardScenario, AltF1InACardListRunsTheCalculator) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write_table("PRUEBA/TARJETAS.DBF", kCards);
  const std::string lines =
      "PUBLIC XAPL := \"\"\r\n"
      "DBUSEAREA(.T., NIL, \"PRUEBA\\TARJETAS.DBF\", \"TARJ\", .T.)\r\n"
      "BROWFICHA2(\"\", {\"CODIGO\", \"NOMBRE\"}, {\"Código \", \"Nombre               \"}, \"Tarjetas\")\r\n"
      "DBCLOSEAREA()\r\n";
  folder.append_to_startup(lines);
  const std::string scenario = u8(
      "window FoldFicha\n"
      "  set 101 \"BANCOS\"\n"
      "  keys \"{AltF1}12+3={Down}{Esc}\"\n"
      "  see \"Tarjetas\"\n"
      "  press \"Salir\"\n" +
      kLoginAndLeave);
  app_test::RunOptions o;
  o.scenario = scenario;
  o.args = {app_test::kTerminalArg};
  const auto r = app_test::run_zq(folder, o);
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_NE(r.transcript.find("> 200 | BANCOS"), std::string::npos) << r.transcript;
  EXPECT_EQ(rows_of(folder, "TARJETAS.DBF"), (std::vector<std::string>{"100 CAJA", "200 BANCOS", "300 CLIENTES"}));
}

// The company's chart in a general card that pans sideways: the shaded
// headings, the code column's heading marked as the key of the
// controlling order, the rows shaded towards blue.
TEST(RecordCardScenario, TheChartCardShowsItsLookInTheProgram) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const std::string lines =
      "DBUSEAREA(.T., NIL, \"PRUEBA\\ZQMAE.DBF\", \"MAESTRO\", .T.)\r\n"
      "ORDLISTADD(\"PRUEBA\\ZQMAEX1.CDX\")\r\n"
      "DBGOTOP()\r\n"
      "BROWFICHA(\"\", {\"CODIGO\", \"APU_DIR\", \"MARCA_APL\", \"TIPO_CTA\", \"POR_RET\", \"VALOR\"}, "
      "{\"Cuenta              \", \"Tercero                  \", \"Marca          \", \"Tipo de cuenta      \", "
      "\"Retención      \", \"Valor                  \"}, \"Plan de cuentas\", 0, 0, .F., .T.)\r\n"
      "DBCLOSEALL()\r\n";
  folder.append_to_startup(lines);
  const std::string picture = png("ficha_plan_general.png");
  const std::string scenario = u8(
      "window FoldFicha\n"
      "  see \"1.1.05.05\"\n"
      "  check-layout\n"
      "  png \"" + picture + "\"\n"
      "  press \"Salir\"\n" +
      kLoginAndLeave);
  app_test::RunOptions o;
  o.scenario = scenario;
  o.args = {app_test::kTerminalArg};
  const auto r = app_test::run_zq(folder, o);
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  const QImage im(QString::fromStdString(picture));
  ASSERT_FALSE(im.isNull());
  int greys = 0, reds = 0, blues = 0;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) {
      const QColor c = im.pixelColor(x, y);
      greys += c.red() == c.green() && c.green() == c.blue() && c.red() > 20 && c.red() < 100;
      reds += c.red() > 100 && c.green() < 20 && c.blue() < 20;
      blues += c.red() == c.green() && c.blue() - c.red() >= 40 && c.red() >= 128 && c.red() < 220;
    }
  EXPECT_GT(greys, 0);
  EXPECT_GT(reds, 0);
  EXPECT_GT(blues, 0);
}

// F4 on an account field: the pick list of PRUEBA's account cards (group
// G1, through the installed lookup scripts); the chosen code reaches the
// variable and the caller's record.
TEST(RecordCardScenario, TheCardPopUpPicksFromTheCompanysChart) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write_table("PRUEBA/MOVS.DBF", "field CUENTA C 20\nfield VALOR N 10 2\nrow 9999 | 0\n");
  const std::string lines =
      "DBUSEAREA(.T., NIL, \"PRUEBA\\ZQMAE.DBF\", \"MAESTRO\", .T.)\r\n"
      "ORDLISTADD(\"PRUEBA\\ZQMAEX1.CDX\")\r\n"
      "DBUSEAREA(.T., NIL, \"PRUEBA\\ZQNOM.DBF\", \"NOMBRE\", .T.)\r\n"
      "ORDLISTADD(\"PRUEBA\\ZQNOMX1.CDX\")\r\n"
      "DBUSEAREA(.T., NIL, \"PRUEBA\\MOVS.DBF\", \"MOVS\", .T.)\r\n"
      "PUBLIC MCUENTA := PADR(\"1.1.05\", 20)\r\n"
      "_F4GENERAL(MCUENTA, \"MCUENTA\", \"G1\")\r\n"
      "PUBLIC cCuenta := MCUENTA\r\n"
      "PUBLIC cGrabada := MOVS->CUENTA\r\n"
      "DBCLOSEALL()\r\n";
  folder.append_to_startup(lines);
  const std::string scenario = u8(
      "window EDITORVS\n"
      "  see \"1.1.05.05\"\n"
      "  check-layout\n"
      "  set 102 1\n"
      "  focus 103\n"
      "  keys \"10.05\"\n"
      "  png \"" + png("lista_cuentas.png") + "\"\n"
      "  press \"Seleccionar\"\n" +
      kLoginAndLeave);
  app_test::RunOptions o;
  o.scenario = scenario;
  o.args = {app_test::kTerminalArg};
  const auto r = app_test::run_zq(folder, o);
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::dump_line(r.dump, "CCUENTA"), "CCUENTA C \"1.1.10.05           \"") << r.transcript;
  EXPECT_EQ(app_test::dump_line(r.dump, "CGRABADA"), "CGRABADA C \"1.1.10.05           \"");
}

// With the area code "TST" the card calls the area's routines by name:
// here a special customer's library brings ZQINCTST, ZQMODTST and
// ZQELITST, which run the company's scripts of those names. The card is
// opened when the company is entered, once the library is loaded.
TEST(RecordCardScenario, WithAnAreaCodeTheCardCallsTheAreasRoutines) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  std::filesystem::copy_file(std::filesystem::path(ZQ_BINARY_DIR) / "addons" / "TSTCARD.DLL",
                             folder.file("TSTCARD.DLL"));
  folder.write_table("zqTpClie.dbf", "field CLIENTE C 40\nfield ACTIVO L 1\nfield LADLL C 12\n"
                                     "row PRUEBAS DE FICHAS | T | TSTCARD.DLL\n");
  folder.edit_script("ElCliente", "OAEXT1:ADD(\"ElCliente\", \"PRUEBAS\")");
  folder.write_table("PRUEBA/TARJETAS.DBF", kCards);
  folder.write("PRUEBA/ZQINCTST", kAdd);
  folder.write("PRUEBA/ZQMODTST", kModify);
  folder.write("PRUEBA/ZQELITST", kDelete);
  folder.write("ZQESCOGE.ZQ", app_test::read_file(folder.file("ZQESCOGE.ZQ")) + "\r\n" +
                                  "PUBLIC XAPL := \"TST\"\r\n"
                                  "DBUSEAREA(.T., NIL, \"PRUEBA\\TARJETAS.DBF\", \"TARJ\", .T.)\r\n"
                                  "BROWFICHA2(\"\", {\"CODIGO\", \"NOMBRE\"}, {\"Código \", \"Nombre               \"}, \"Tarjetas\")\r\n"
                                  "DBCLOSEAREA()\r\n");
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(
      "window FoldFicha\n"
      "  press \"Nuevo\"\n"
      "  see \"NUEVA TARJETA\"\n"
      "  set 101 \"CAJA\"\n"
      "  press \"Modificar\"\n"
      "  see \"CAJA MODIFICADA\"\n"
      "  set 101 \"BANCOS\"\n"
      "  press \"Borrar\"\n"
      "  press \"Salir\"\n"
      "window MAIN\n"
      "  press \"Cerrar la aplicación\"\n"
      "window ALERT\n"
      "  press \"Sí\"\n");
  app_test::RunOptions o;
  o.scenario = scenario;
  o.args = {app_test::kTerminalArg};
  const auto r = app_test::run_zq(folder, o);
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(rows_of(folder, "TARJETAS.DBF"),
            (std::vector<std::string>{"100 CAJA MODIFICADA", "300 CLIENTES", "900 NUEVA TARJETA"}));
  // The row after the deleted one took its place under the cursor.
  EXPECT_NE(r.transcript.find("> 300 | CLIENTES"), std::string::npos) << r.transcript;
}

}  // namespace
