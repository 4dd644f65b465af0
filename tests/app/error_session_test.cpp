// The program's own error handler in the real program: a start-up script
// whose lines fail shows the error dialog, the answer decides whether the
// start goes on, each shown error is in the log Error\Error.Dbf and every
// error leaves a line in Trace.log. Nothing here installs the handler: the
// program must do it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

// Appended to the start-up script: a division by zero (0, silently), a call
// of a routine nobody registered, a type mismatch, and a line that shows
// whether the script went on.
const std::string kFailingLines =
    "PUBLIC NCERO := 1 / 0\r\n"
    "RUTINA_INEXISTENTE(1)\r\n"
    "PUBLIC NMEZCLA := \"a\" * 2\r\n"
    "PUBLIC NDESPUES := 5\r\n";

const std::string kDialogTitle = "LISTA DE ERRORES PRODUCIDOS POR EL PROGAMA";

void add_failing_lines(const ProgramCopy& folder) {
  const std::string script = app_test::read_file(folder.file("ZQINICI.ZQ"));
  folder.write("ZQINICI.ZQ", script + "\r\n" + kFailingLines);
}

// The log's records as {Error, Texto}, read with the table engine.
std::vector<std::pair<std::string, std::string>> log_entries(const ProgramCopy& folder) {
  std::vector<std::pair<std::string, std::string>> out;
  const fs::path table = folder.file("Error") / "Error.Dbf";
  if (!fs::exists(table)) return out;
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.read_only = true;
  dbf::WorkAreas& w = dbf::workareas();
  dbf::WorkArea& a = w.open(table.string(), "LOGLEIDO", opt);
  for (a.go_top(); !a.eof(); a.skip(1))
    out.emplace_back(a.get(a.field_index("ERROR")).s(), a.get(a.field_index("TEXTO")).s());
  w.close(a.number());
  return out;
}

// The start-up's first dialog, after the script's failing call.
std::string unknown_routine_dialog(const std::string& answer, const std::string& png = {}) {
  std::string s = "window ERRORDLG\n"
                  "  see \"" + kDialogTitle + "\"\n"
                  "  see \"RUTINA_INEXISTENTE\"\n"
                  "  see \"Llamado por EJECUTAR\"\n";
  if (!png.empty()) s += "  check-layout\n  png \"" + png + "\"\n";
  return s + "  press \"" + answer + "\"\n";
}

const std::string kFirstStart = app_test::kCreateAdmin + app_test::kEnterPrueba +
    "window MAIN\n" +
    u8("  press \"Cerrar la aplicación\"\n") +
    "window ALERT\n" +
    u8("  press \"Sí\"\n");

std::string png_file(const std::string& name) {
  const fs::path dir = fs::path(ZQ_BINARY_DIR) / "app_png";
  fs::create_directories(dir);
  return (dir / name).string();
}

TEST(ErrorSession, OmitirGoesOnWithTheStartAndTheLogHoldsEachShownError) {
  ProgramCopy folder;
  add_failing_lines(folder);
  const std::string scenario = unknown_routine_dialog("Omitir", png_file("error_dialog_start.png")) +
                               "window ERRORDLG\n"
                               "  see \"Tipos incompatibles\"\n"
                               "  press \"Omitir\"\n" +
                               kFirstStart;
  auto r = app_test::run_zq(folder, {scenario, {"0ABCDEFGH001"}});
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
  // The start went on past both errors, and the login and the company came.
  EXPECT_EQ(app_test::dump_line(r.dump, "NCERO"), "NCERO N 0");
  EXPECT_EQ(app_test::dump_line(r.dump, "NDESPUES"), "NDESPUES N 5");
  EXPECT_NE(r.transcript.find("\"DLG_PRIMERUSUARIO\""), std::string::npos) << r.transcript;
  EXPECT_NE(r.transcript.find("EMPRESA DE PRUEBA"), std::string::npos) << r.transcript;

  // Two shown errors, two entries; the division by zero left none.
  auto log = log_entries(folder);
  ASSERT_EQ(log.size(), 2u);
  // The name field keeps 50 characters; the text holds the whole report.
  EXPECT_EQ(log[0].first, "Error BASE/1001  Función no definida: RUTINA_INEXI");
  EXPECT_NE(log[0].second.find("   Nombre del error: Error BASE/1001  Función no definida: RUTINA_INEXISTENTE"),
            std::string::npos)
      << log[0].second;
  EXPECT_NE(log[0].second.find("  : RUTINA_INEXISTENTE(1) - Lin.: "), std::string::npos) << log[0].second;
  EXPECT_NE(log[1].first.find("Tipos incompatibles"), std::string::npos) << log[1].first;
  for (const auto& [name, text] : log) EXPECT_EQ(text.find("secreto1"), std::string::npos);

  // Every error, the silent division included, is in this run's trace (UTF-8).
  const std::string trace = app_test::read_file(folder.file("Trace.log"));
  EXPECT_NE(trace.find(u8("Descripción: División por cero")), std::string::npos) << trace;
  EXPECT_NE(trace.find(u8("Operación: RUTINA_INEXISTENTE")), std::string::npos) << trace;
  EXPECT_NE(trace.find("Tipos incompatibles"), std::string::npos) << trace;
}

TEST(ErrorSession, SalirAndAnEarlyReintentarEndTheProgramWithStatusOne) {
  // Before the main window runs, Reintentar ends the program as Salir does,
  // after saying so.
  const struct {
    const char* answer;
    std::string then;
  } cases[] = {
      {"Salir", ""},
      {"Reintentar", u8("window MSGSTOP\n  see \"El programa terminará.\"\n  press \"Aceptar\"\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ProgramCopy folder;
    add_failing_lines(folder);
    auto r = app_test::run_zq(folder, {unknown_routine_dialog(c.answer) + c.then, {"0ABCDEFGH001"}});
    EXPECT_EQ(r.status, 1) << r.err << r.transcript;
    EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
    // Nothing after the failing line ran: no login, no state written.
    EXPECT_EQ(r.transcript.find("\"DLG_PRIMERUSUARIO\""), std::string::npos) << r.transcript;
    EXPECT_EQ(app_test::dump_line(r.dump, "NDESPUES"), "");
    EXPECT_EQ(log_entries(folder).size(), 1u);
  }
}

// A failing pick-list line that names a field CLAVE and passes a one-letter
// text: nothing in it is a secret, so the dialog's call list and the log
// show the line as it was written, every letter in its place.
TEST(ErrorSession, TheLogShowsAFailingPickListLineWhole) {
  ProgramCopy folder;
  const std::string line =
      "EDITORVSDIR(\"DIRE\", {{\"Codigo\", \"CLAVE\", 8}, {\"Nombre\", \"NOMBRE\", 30}}, \"D\", NORDENDIR)";
  folder.append_to_startup(line + "\r\n");
  std::string in_quotes;  // a quote inside a scenario's quoted text is doubled
  for (char ch : line) in_quotes += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  const std::string scenario = "window ERRORDLG\n"
                               "  see \"NORDENDIR\"\n"
                               "  see \"" + in_quotes + "\"\n"
                               "  check-layout\n"
                               "  png \"" + png_file("error_line_whole.png") + "\"\n"
                               "  press \"Salir\"\n";
  auto r = app_test::run_zq(folder, {scenario, {"0ABCDEFGH001"}});
  EXPECT_EQ(r.status, 1) << r.err << r.transcript;
  EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
  auto log = log_entries(folder);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].second.find("  : " + line + " - Lin.: "), std::string::npos) << log[0].second;
}

// Entering a company runs its entry script "CierPto1.ZQ"; here its first
// line fails from the second entry on, which the user asks for from the
// main window's bar, so the error comes inside the main window's loop.
const std::string kEntryScript =
    "IIF(FILE(\"ENTRADA.TXT\"), RUTINA_INEXISTENTE(), MEMOWRIT(\"ENTRADA.TXT\", \"1\"))\r\n"
    "PUBLIC NTRAS := 1\r\n";
const std::string kPick =
    "window SelecEmpr\n"
    "  set 101 1\n"
    "  press \"Aceptar\"\n";
const std::string kCreateAdminAndEnter =
    app_test::kCreateAdmin + kPick +
    "window MAIN\n"
    "  press \"Seleccionar Empresa\"\n";

TEST(ErrorSession, InsideTheMainWindowReintentarRepeatsTheStepAndSalirEndsTheProgram) {
  {
    SCOPED_TRACE("Reintentar, then Omitir");
    ProgramCopy folder;
    folder.write("CierPto1.ZQ", kEntryScript);
    const std::string scenario = kCreateAdminAndEnter + u8("  press \"Cerrar la aplicación\"\n") + kPick +
                                 unknown_routine_dialog("Reintentar") + unknown_routine_dialog("Omitir") +
                                 u8("window ALERT\n  press \"Sí\"\n");
    auto r = app_test::run_zq(folder, {scenario, {"0ABCDEFGH001"}});
    EXPECT_EQ(r.status, 0) << r.err << r.transcript;
    EXPECT_EQ(log_entries(folder).size(), 2u);  // the step failed again when retried
    EXPECT_EQ(app_test::registry_rows(folder), std::vector<std::string>{"ABCDEFGH.001|N"});
  }
  {
    SCOPED_TRACE("Salir");
    ProgramCopy folder;
    folder.write("CierPto1.ZQ", kEntryScript);
    const std::string scenario = kCreateAdminAndEnter + kPick + unknown_routine_dialog("Salir");
    auto r = app_test::run_zq(folder, {scenario, {"0ABCDEFGH001"}});
    EXPECT_EQ(r.status, 1) << r.err << r.transcript;
    EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
    EXPECT_EQ(log_entries(folder).size(), 1u);
    // No closing question, yet the exit procedure ran: the terminal is
    // signed off from PRUEBA.
    EXPECT_EQ(r.transcript.find("\"ALERT\""), std::string::npos) << r.transcript;
    EXPECT_EQ(app_test::registry_rows(folder), std::vector<std::string>{"ABCDEFGH.001|N"});
  }
}

TEST(ErrorSession, TheSilentErrorsShowNothingAndLogNothing) {
  ProgramCopy folder;
  // Another terminal holds a table exclusively while this one starts.
  xb::init_runtime();
  dbf::init_engine();
  dbf::Table::create(folder.file("RETENIDA.dbf").string(), {{"CODIGO", 'C', 4, 0, 0}});
  dbf::OpenOptions exclusive;
  exclusive.new_area = true;
  exclusive.shared = false;
  dbf::WorkArea& held = dbf::workareas().open(folder.file("RETENIDA.dbf").string(), "RETENIDA", exclusive);
  const std::string script = app_test::read_file(folder.file("ZQINICI.ZQ"));
  folder.write("ZQINICI.ZQ", script +
                                 "\r\nPUBLIC NCERO := 10 / 0 + 1\r\n"
                                 "DBUSEAREA(.T., NIL, \"RETENIDA.dbf\", \"RET\")\r\n"
                                 "PUBLIC LRED := NETERR()\r\n");
  auto r = app_test::run_zq(folder, {"", {}, true});
  dbf::workareas().close(held.number());
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::dump_line(r.dump, "NCERO"), "NCERO N 1");
  EXPECT_EQ(app_test::dump_line(r.dump, "LRED"), "LRED L .T.");
  EXPECT_EQ(r.dump.find(" RET\n"), std::string::npos) << "no area was opened";
  EXPECT_FALSE(fs::exists(folder.file("Error") / "Error.Dbf"));
  // Silent, yet traced.
  const std::string trace = app_test::read_file(folder.file("Trace.log"));
  EXPECT_NE(trace.find("DBUSEAREA"), std::string::npos) << trace;
}

}  // namespace
