// The table editor in the real program: Otros/Editar una tabla asks
// for a file, shows every field of it and writes an edited cell.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

// Opens the sample company's ZQDOCUM.DBF read-only in a work area of its own, aliased "LEIDO". It
// reads the TEXTO field of record 1, trimmed on both sides, and closes the area before returning.
// The runtime and engine are started here because the test process only ran the program as a child
// and has not used them itself.
std::string first_counter_text(const ProgramCopy& folder) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.read_only = true;
  dbf::WorkArea& a = dbf::workareas().open(folder.file("PRUEBA/ZQDOCUM.DBF").string(), "LEIDO", opt);
  // The scenario's edited cell is expected to land in the first record's TEXTO, so only that
  // record is read.
  a.go_to(1);
  const std::string text = xb::alltrim_text(a.get(a.field_index("TEXTO")).s());
  dbf::workareas().close(a.number());
  return text;
}

// The main window opens the menu option and then asks to close. CGETFILE gets the table's path
// typed into control 102. Edit_Tabl changes a cell of grid 101, and leaving it raises an ALERT
// answered "Sí". The file on disk is checked only after the program has ended.
TEST(TableEditorScenario, TheMenuOptionEditsACellOfAnyTable) {
  ProgramCopy folder;
  // The main window's steps first; each window they open answers in turn.
  const std::string scenario = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
                                  "window MAIN\n"
                                  "  menu \"Otros/Editar una tabla\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window CGETFILE\n"
                                  "  see \"Seleccione un Archivo\"\n"
                                  "  set 102 \"PRUEBA\\ZQDOCUM.DBF\"\n"
                                  "  press \"Aceptar\"\n"
                                  "window Edit_Tabl\n"
                                  "  see \"FACTURA DE VENTA\"\n"
                                  "  check-layout\n"
                                  "  edit-cell 101 1 \"FACTURA CAMBIADA\"\n"
                                  "  see \"FACTURA CAMBIADA\"\n"
                                  "  press \"Salir\"\n"
                                  "window ALERT\n"
                                  "  press \"Sí\"\n");
  // run_zq blocks until the program exits. On a failed status the assertion prints its stderr and
  // its transcript of windows and steps.
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // Reading the table after the program has ended shows the new text was written to the file, not
  // only shown in the grid.
  EXPECT_EQ(first_counter_text(folder), "FACTURA CAMBIADA");
}

// What `zqtool dbf check` says of a table with its bags, and its status.
std::pair<int, std::string> dbf_check(const ProgramCopy& folder, const std::string& args) {
  // zqtool runs from inside the copied folder so relative table and bag paths resolve there.
  // "2>&1" folds its errors into the same text.
  std::string out;
  FILE* p = popen(("cd '" + folder.path().string() + "' && " ZQ_BINARY_DIR "/tools/zqtool dbf check " + args + " 2>&1")
                      .c_str(),
                  "r");
  // If the pipe cannot be opened, the result is -1 with no text.
  if (!p) return {-1, out};
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  // pclose gives a wait status. Only a normal exit yields its code; an end by signal is reported
  // as -1.
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// A third party added to the directory with the editor is keyed in the
// directory's bags, so the journal entry finds it by its code; the name
// typed with "/" is kept when Enter leaves the field, and the listing says
// where it went.
TEST(TableEditorScenario, AThirdPartyAddedWithTheEditorIsFoundByTheJournalEntry) {
  // The journal entry part needs the script runner. script_runner_present finds out once per
  // process by asking a throwaway run for its routines.
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  // The screenshot's folder must exist before the program writes the png into it.
  std::filesystem::create_directories(ZQ_BINARY_DIR "/app_png");
  ProgramCopy folder;
  // The editor adds a row coded "00099" to ZQDIR.DBF, prints, and leaves. The journal entry then
  // types that code into field 106 and expects the editor's name to appear, which shows the new
  // row is found by its code.
  const std::string scenario = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window MAIN\n"
      "  menu \"Otros/Editar una tabla\"\n"
      "  menu \"Módulos/Contabilidad/Transacciones/Asientos contables\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window CGETFILE\n"
      "  set 102 \"PRUEBA/ZQDIR.DBF\"\n"
      "  focus 102\n"
      "  keys \"{Enter}\"\n"
      "  see \"PRUEBA/ZQDIR.DBF\"\n"
      "  press \"Aceptar\"\n"
      "window Edit_Tabl\n"
      "  see \"Archivo: PRUEBA/ZQDIR.DBF\"\n"
      "  press \"Nuevo\"\n"
      "  edit-cell 101 1 \"00099\"\n"
      "  edit-cell 101 2 \"TERCERO DEL EDITOR\"\n"
      "  press \"Imprimir\"\n"
      "  press \"Salir\"\n"
      "window MSGINFO\n"
      "  see \"El informe quedó en el archivo\"\n"
      "  see \"Informe.pdf\"\n"
      "  check-layout\n"
      "  png \"" ZQ_BINARY_DIR "/app_png/informe_generado.png\"\n"
      "  press \"Aceptar\"\n"
      "window title \"Tipo de Asiento\"\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window DLG_AS_CONTAB\n"
      "  set 104 \"15-01-2026\"\n"
      "  keys \"{Tab}\"\n"
      "  set 105 \"1.1.05.05\"\n"
      "  set 106 \"00099\"\n"
      "  set 107 \"EC\"\n"
      "  set 108 \"1\"\n"
      "  set 109 \"Pago\"\n"
      "  set 110 \"100\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      "  see \"TERCERO DEL EDITOR\"\n"
      "  press \"Terminar\"\n"
      "window title \"Terminar Asiento\"\n"
      "  set 101 3\n"
      "  press \"OK\"\n"
      "window ALERT\n"
      "  see \"Desea trabajar con otro comprobante\"\n"
      "  press \"No\"\n" +
      app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // "NO REGISTRADO" anywhere in the transcript would mean the code typed in the entry was not
  // found.
  EXPECT_EQ(r.transcript.find("NO REGISTRADO"), std::string::npos) << r.transcript;
  // The checker sees the table together with both of its index bags. An exit status of 0 is taken
  // as the bags agreeing with the records the editor added.
  const auto [status, said] = dbf_check(folder, "PRUEBA/ZQDIR.DBF --index PRUEBA/ZQDIRX1.CDX --index PRUEBA/ZQDIRX2.CDX");
  EXPECT_EQ(status, 0) << said;
  // The report may be written to the program folder, the company's folder or the terminal's
  // folder; any one of them passes.
  EXPECT_TRUE(std::filesystem::exists(folder.file("Informe.pdf")) ||
              std::filesystem::exists(folder.file("PRUEBA/Informe.pdf")) ||
              std::filesystem::exists(folder.file("PRUEBA/ABCDEFGH.001/Informe.pdf")));
}

}  // namespace
