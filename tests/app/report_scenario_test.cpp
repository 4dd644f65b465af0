// A report in the real program: in PRUEBA a small report over the chart,
// added as scripts, runs from a menu item through the output choice and the
// range dialog. The pattern "1.1*" lists the accounts that begin with 1.1
// under the subtitle "IMAGEN : 1.1*" and the viewer shows it; a second
// report does not start while the viewer is open. Sent to a printer port
// mapped to a file, the port gets the spool file's bytes unchanged, and the
// report is also shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

// The report: its launcher and its parts, in the company folder.
const char* const kLauncher =
    "IIF(SELECT(\"MAESTRO\") > 0, DBSELECTAREA(\"MAESTRO\"), DBUSEAREA(.T., NIL, G_CAMINO + \"ZQMAE.DBF\", \"MAESTRO\", .T.))\r\n"
    "IIF(EMPTY(INDEXKEY(0)), ORDLISTADD(G_CAMINO + \"ZQMAEX1.CDX\"), NIL)\r\n"
    "DBSETORDER(1)\r\n"
    "DBGOTOP()\r\n"
    "TITULO := \"CUENTAS DE PRUEBA\"\r\n"
    "CONDICION := \" CODIGO<=FINAL \"\r\n"
    "XTEMP := \"PRB\"\r\n"
    "G_APL := \"CON\"\r\n"
    "OPCION := 3\r\n"
    "N_MENU := 5\r\n"
    "SI_TOTALD := .F.\r\n"
    "SI_TOTALF := .T.\r\n"
    "ANCHO := 80\r\n"
    "BLANCOS := 20\r\n"
    "OBJETOS := \"cuentas\"\r\n"
    "PREFIJO := \" \"\r\n"
    "ZQCUERPO()\r\n";
const char* const kHeader =
    "ZQPONFEC(0, ANCHO)\r\n"
    "ZQTITULO()\r\n"
    "\"CUENTA\"\r\n"
    "CONTLIN := CONTLIN + 1\r\n";
// Only accounts (APLICA blank) are listed; cards of other kinds share codes.
const char* const kDetail =
    "IIF(APLICA == \" \", \"CTA \" + CODIGO, NIL)\r\n"
    "CONTLIN := CONTLIN + IIF(APLICA == \" \", 1, 0)\r\n";
const char* const kTotals = "\"FIN DEL LISTADO\"\r\nCONTLIN := CONTLIN + 1\r\n";

std::string menu_with_report() {
  return app_test::read_file(fs::path(ZQ_SOURCE_DIR) / "install/zqMenu.ini.tbl") +
         "row 5011 | 1 | &Cuentas de prueba | Informe de prueba |  | EJECUTAR(\"ZQPRB\") | | ZQPRB | 05 | 01 |  |  | \n";
}

// The chart's accounts whose code begins with `prefix`, in key order.
std::vector<std::string> accounts_beginning(const ProgramCopy& folder, const std::string& prefix) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.read_only = true;
  dbf::WorkArea& a = dbf::workareas().open(folder.file("PRUEBA/ZQMAE.DBF").string(), "LEIDO", opt);
  std::vector<std::string> codes;
  for (a.go_top(); !a.eof(); a.skip(1)) {
    const std::string code = xb::rtrim_text(a.get(a.field_index("CODIGO")).s());
    if (a.get(a.field_index("APLICA")).s() == " " && code.rfind(prefix, 0) == 0) codes.push_back(code);
  }
  dbf::workareas().close(a.number());
  std::sort(codes.begin(), codes.end());
  return codes;
}

// The newest spool file of the company's terminal folders.
fs::path newest_spool(const ProgramCopy& folder) {
  fs::path newest;
  for (const auto& e : fs::recursive_directory_iterator(folder.file("PRUEBA")))
    if (e.path().filename().string().rfind("AI", 0) == 0 && e.path().extension() == ".txt")
      if (newest.empty() || fs::last_write_time(e.path()) >= fs::last_write_time(newest)) newest = e.path();
  return newest;
}

std::string png(const std::string& name) {
  fs::path dir = fs::path(ZQ_BINARY_DIR) / "app_png";
  fs::create_directories(dir);
  return (dir / name).string();
}

// The sign a report's window leaves in the program folder once its steps
// are done. The viewer and the page preview are not modal: the main window
// waits for the sign before it goes on, or its next steps (the closing
// question, another company) would race the report window's own.
fs::path shown_sign(const ProgramCopy& folder) { return folder.file("informe_visto.hecho"); }
std::string wait_shown(const ProgramCopy& folder) {
  fs::remove(shown_sign(folder));
  return "  wait-file \"" + shown_sign(folder).string() + "\"\n";
}
std::string touch_shown(const ProgramCopy& folder) { return "  touch \"" + shown_sign(folder).string() + "\"\n"; }

// The report chosen from the menu with the output `output`; with
// `try_again`, the menu is chosen once more while the viewer shows the
// report, and no second report starts.
std::string run_report(const ProgramCopy& folder, const char* output, const std::string& picture_prefix,
                       bool try_again) {
  return u8("window MAIN\n"
            "  menu \"Ayuda/Cuentas de prueba\"\n" +
            std::string(try_again ? "  menu \"Ayuda/Cuentas de prueba\"\n" : "") + wait_shown(folder) +
            "  press \"Cerrar la aplicación\"\n"
            "window ALERT\n"
            "  see \"¿ A dónde desea enviar el informe ?\"\n"
            "  check-layout\n"
            "  png \"" + png(picture_prefix + "zqinfor.png") + "\"\n"
            "  press \"" + output + "\"\n"
            "window ZQRANGO\n"
            "  see \"Indique rango de cuentas\"\n"
            "  check-layout\n"
            "  png \"" + png(picture_prefix + "zqrango.png") + "\"\n"
            "  set 102 \"1.1*\"\n"
            "  press \"Continuar\"\n"
            // This terminal has no page printer: the report opens in the
            // text viewer.
            "window MSGALERT\n"
            "  see \"Debe seleccionar Impresora Normal\"\n"
            "  press \"Aceptar\"\n"
            "window LEAME\n"
            "  see \"IMAGEN : 1.1*\"\n"
            "  see \"FIN DEL LISTADO\"\n" +
            touch_shown(folder) + app_test::kAnswerClosingQuestion);
}

TEST(ReportScenario, APatternRangeListsItsAccountsOnScreenAndThePortGetsTheSpoolUnchanged) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write_table("zqMenu.ini", menu_with_report());
  folder.write("PRUEBA/ZQPRB", kLauncher);
  folder.write("PRUEBA/ZQHPRB", kHeader);
  folder.write("PRUEBA/ZQDPRB", kDetail);
  folder.write("PRUEBA/ZQFPRB", kTotals);
  const fs::path port_file = folder.file("lpt1.out");
  // Whichever parallel port this terminal's report printer is.
  std::string map;
  for (const char* port : {"LPT1", "LPT2", "LPT3"}) map += std::string(port) + " = device " + port_file.string() + "\n";
  folder.write("Puertos.map", map);

  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + run_report(folder, "Pantalla", "", true);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // The menu was chosen twice; only the first report asked its output.
  const std::string asked = u8("¿ A dónde desea enviar el informe ?");
  const size_t first = r.transcript.find(asked);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(r.transcript.find(asked, first + 1), std::string::npos) << r.transcript;
  const fs::path screen_spool = newest_spool(folder);
  ASSERT_FALSE(screen_spool.empty());
  const std::string text = app_test::read_file(screen_spool);
  EXPECT_NE(text.find("IMAGEN : 1.1*"), std::string::npos) << text;
  EXPECT_NE(text.find("CUENTAS DE PRUEBA"), std::string::npos) << text;
  EXPECT_NE(text.find("FIN DEL LISTADO"), std::string::npos) << text;
  const std::vector<std::string> wanted = accounts_beginning(folder, "1.1");
  ASSERT_FALSE(wanted.empty());
  std::vector<std::string> listed;
  for (size_t p = text.find("CTA "); p != std::string::npos; p = text.find("CTA ", p + 1))
    listed.push_back(xb::rtrim_text(text.substr(p + 4, text.find('\r', p) - p - 4)));
  EXPECT_EQ(listed, wanted) << text;
  EXPECT_FALSE(fs::exists(port_file)) << "the screen choice prints nothing";

  auto again = app_test::run_zq(folder, {u8("window DLG_PASSWORD\n  set 11 \"admin\"\n  set 13 \"secreto1\"\n  press \"Ingresar\"\n") +
                                             app_test::kEnterPrueba + run_report(folder, "Impresora", "port_", false),
                                         {app_test::kTerminalArg}});
  ASSERT_EQ(again.status, 0) << again.err << again.transcript;
  ASSERT_TRUE(fs::exists(port_file));
  EXPECT_EQ(app_test::read_file(port_file), app_test::read_file(newest_spool(folder)));
  EXPECT_NE(app_test::read_file(port_file).find("IMAGEN : 1.1*"), std::string::npos);
}

// On a terminal with a page printer the report opens in the page preview.
// While it stays open no other report starts, not even after the company
// is entered again (which clears the terminal's spool files).
TEST(ReportScenario, WhileThePagePreviewIsOpenNoSecondReportStarts) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write_table("zqMenu.ini", menu_with_report());
  folder.write("PRUEBA/ZQPRB", kLauncher);
  folder.write("PRUEBA/ZQHPRB", kHeader);
  folder.write("PRUEBA/ZQDPRB", kDetail);
  folder.write("PRUEBA/ZQFPRB", kTotals);
  folder.write("CierPto1.ZQ", "LPARMIMPNR := \"Oficina\"\r\n");
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      u8("window MAIN\n"
         "  menu \"Ayuda/Cuentas de prueba\"\n"
         "  menu \"Ayuda/Cuentas de prueba\"\n" +
         wait_shown(folder) +
         "  press \"Seleccionar Empresa\"\n"
         "  menu \"Ayuda/Cuentas de prueba\"\n"
         "  press \"Cerrar la aplicación\"\n"
         "window ALERT\n"
         "  see \"¿ A dónde desea enviar el informe ?\"\n"
         "  press \"Pantalla\"\n"
         "window ZQRANGO\n"
         "  set 102 \"1.1*\"\n"
         "  press \"Continuar\"\n"
         "window PREVIEW\n"
         "  see \"Página 1 de 1\"\n"
         "  png \"" + png("report_preview.png") + "\"\n" +
         touch_shown(folder)) +
      app_test::kEnterPrueba +
      u8("window ALERT\n"
         "  see \"¿Desea terminar su sesión?\"\n"
         "  press \"Sí\"\n");
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  const std::string asked = u8("¿ A dónde desea enviar el informe ?");
  const size_t first = r.transcript.find(asked);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(r.transcript.find(asked, first + 1), std::string::npos) << r.transcript;
  EXPECT_EQ(r.transcript.find("No se puede abrir el archivo"), std::string::npos) << r.transcript;
  EXPECT_TRUE(newest_spool(folder).empty()) << "entering the company again clears the terminal's spool files";
}

}  // namespace
