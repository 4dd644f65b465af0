// Statement formats defined in the real program: the company's formats
// through Contabilidad/Procesos and the consolidated ones through the
// company menu, each written whole into its folder and its list.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/number_format.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

// Screenshot folder under the build directory; the trailing slash lets each test append a bare
// file name.
const std::string kPng = ZQ_BINARY_DIR "/app_png/";

// A table's rows as "v1|v2|..." with trimmed fields (deleted rows left out).
std::vector<std::string> rows_of(const std::filesystem::path& file) {
  // The test process reads the tables itself after the program has exited, so the runtime and
  // table engine are set up here before anything is opened.
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions opt;
  // A new area keeps this read from replacing an area already open. Read-only keeps the check from
  // changing the table it checks.
  opt.new_area = true;
  opt.read_only = true;
  dbf::WorkArea& a = dbf::workareas().open(file.string(), "LEIDO", opt);
  std::vector<std::string> rows;
  // Rows are visited in order from the top. Deleted ones are skipped, so a removed line never
  // shows up in the expected vectors.
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (a.deleted()) continue;
    std::string row;
    for (size_t i = 0; i < a.fields().size(); ++i) {
      const xb::Value v = a.get(static_cast<int>(i));
      // Character fields are trimmed, and numbers are printed with their field's decimals. A
      // two-decimal zero gives "1|1.1.05.|CAJA|0.00", and an empty second character field gives
      // "ACTIVOS|".
      row += (i ? "|" : "") + (v.is_str() ? xb::alltrim_text(v.s()) : xb::format_number_plain(v.n(), a.fields()[i].dec));
    }
    rows.push_back(row);
  }
  // Closing the area releases the table, so a later call can open the same or another file under
  // the same alias.
  dbf::workareas().close(a.number());
  return rows;
}

// Picks option 1 of the statement menu and stops on the name prompt, so the lines that follow it
// act in PEDIR_NOMBRE.
const std::string kPickBalanceName =
    "window MENUTO\n"
    "  set 101 1\n"
    "  press \"OK\"\n"
    "window PEDIR_NOMBRE\n";

// Created, refused under a system table's name, modified, and a listed
// format deleted; every change lands in the definition and in the list.
TEST(StatementFormatEditorScenario, AFormatIsDefinedModifiedAndDeleted) {
  std::filesystem::create_directories(kPng);
  ProgramCopy folder;
  // The three menu commands open the editor three times, and the windows that follow are answered
  // in order. The first visit creates ACTIVOS. The second has ZQMAE refused and then reopens
  // ACTIVOS. The third deletes BALANCE.
  const std::string scenario = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window MAIN\n"
      "  menu \"Módulos/Contabilidad/Procesos/Definición de estados financieros\"\n"
      "  menu \"Módulos/Contabilidad/Procesos/Definición de estados financieros\"\n"
      "  menu \"Módulos/Contabilidad/Procesos/Definición de estados financieros\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window MENUTO\n"
      "  see \"Definición de\"\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window PEDIR_NOMBRE\n"
      "  see \"Nombre del Formato\"\n"
      "  see \"BALANCE\"\n"
      "  check-layout\n"
      "  png \"" + kPng + "pedir_nombre.png\"\n"
      "  set 102 \"activos\"\n"
      "  press \"Aceptar\"\n"
      "window ZQEDCTRA3\n"
      "  see \"Definición de Balance General\"\n"
      "  edit-cell 101 1 \"1\"\n"
      "  edit-cell 101 2 \"1.1.05.\"\n"
      "  see \"CAJA\"\n"
      "  press \"Incluir\"\n"
      "  edit-cell 101 1 \"1\"\n"
      "  edit-cell 101 2 \"2.-\"\n"
      "  see \"PASIVO\"\n"
      "  check-layout\n"
      "  png \"" + kPng + "definicion_balance.png\"\n"
      "  press \"Terminar\"\n" +
      // A system table's name is refused before anything is written.
      kPickBalanceName +
      "  set 102 \"zqmae\"\n"
      "  press \"Aceptar\"\n"
      "window MSGSTOP\n"
      "  see \"ZQMAE\"\n"
      "  see \"tabla del sistema\"\n"
      "  check-layout\n"
      "  press \"Aceptar\"\n"
      "window PEDIR_NOMBRE\n"
      "  set 102 \"ACTIVOS\"\n"
      "  press \"Aceptar\"\n"
      "window ALERT\n"
      "  see \"Movimiento ya existe\"\n"
      "  press \"Modificar\"\n"
      "window ZQEDCTRA3\n"
      "  see \"CAJA\"\n"
      "  see \"PASIVO\"\n"
      "  press \"Incluir\"\n"
      "  edit-cell 101 1 \"2\"\n"
      "  edit-cell 101 2 \"1.1.10.\"\n"
      "  see \"BANCOS\"\n"
      "  press \"Terminar\"\n" +
      kPickBalanceName +
      // Down and Up step through the list's names.
      "  see \"BALANCE\"\n"
      "  focus 102\n"
      "  keys \"{Down}\"\n"
      "  see \"ACTIVOS\"\n"
      "  keys \"{Down}{Up}\"\n"
      "  see \"BALANCE\"\n"
      "  set 102 \"BALANCE\"\n"
      "  press \"Aceptar\"\n"
      "window ALERT\n"
      "  see \"Movimiento ya existe\"\n"
      "  press \"Eliminar\"\n"
      "window ALERT\n"
      "  see \"Desea eliminar esta definición ?\"\n"
      "  press \"Si\"\n"
      "window PEDIR_NOMBRE\n"
      "  press \"Cancelar\"\n" +
      app_test::kAnswerClosingQuestion);
  // The program must end with status 0. Otherwise its error output and window transcript are
  // printed and the table checks are skipped.
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // BALANCE has left the list through the deletion, and the refused ZQMAE never entered it.
  EXPECT_EQ(rows_of(folder.file("PRUEBA/ZQLISBAL.DBF")), (std::vector<std::string>{"ACTIVOS|"}));
  // The two rows from the first visit are still there alongside BANCOS, which the second visit
  // added.
  EXPECT_EQ(rows_of(folder.file("PRUEBA/ACTIVOS.DBF")),
            (std::vector<std::string>{"1|1.1.05.|CAJA|0.00", "1|2.-|PASIVO|0.00", "2|1.1.10.|BANCOS|0.00"}));
  // Deleting the definition also removes its table file.
  EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/BALANCE.DBF")));
  // The refused system-table name leaves no ZQMAE.NEW behind in the company folder.
  EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/ZQMAE.NEW")));
  // The templates stay empty: the editing copy is the terminal's own.
  EXPECT_TRUE(rows_of(folder.file("ZQWOR20.ORG")).empty());
}

// Polls every 10 ms until `file` appears. If the process `running` has already exited, waitpid
// with WNOHANG returns its pid, and the wait stops with a failure. When the deadline passes it
// returns without a failure of its own.
void wait_for_file(const std::string& file, pid_t running) {
  // The deadline only keeps a broken build from hanging the suite.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < give_up) {
    int status = 0;
    if (waitpid(running, &status, WNOHANG) == running) {
      ADD_FAILURE() << "the first terminal ended before it signed";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Terminal A edits GANANCIA; terminal B, on another machine, asks for the
// same format and is told it is in use; A's edit is then saved whole.
TEST(StatementFormatEditorScenario, ASecondEditorOfTheSameFormatIsToldItIsInUse) {
  ProgramCopy folder;
  // A touches this file once its editor is open, and B touches the next one once it has seen the
  // in-use message. These two files are the only ordering between the processes.
  const std::string a_editing = folder.path().string() + "/a_editing";
  const std::string b_told = folder.path().string() + "/b_told";
  // Given to B as TMPDIR, so its temporary files are kept apart from A's.
  const std::string other_machine = folder.path().string() + ".tmp";
  std::filesystem::create_directories(other_machine);
  // Shared by both terminals: option 2 of the menu, the GANANCIA name as offered, then Modificar
  // on the exists alert.
  const std::string open_ganancia =
      "window MAIN\n"
      "  menu \"Módulos/Contabilidad/Procesos/Definición de estados financieros\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window MENUTO\n"
      "  set 101 2\n"
      "  press \"OK\"\n"
      "window PEDIR_NOMBRE\n"
      "  see \"GANANCIA\"\n"
      "  press \"Aceptar\"\n"
      "window ALERT\n"
      "  press \"Modificar\"\n";
  // A signals that its editor is open, then holds it open until B reports the refusal. Only then
  // does it press Terminar.
  const std::string a = u8(app_test::kCreateAdmin + app_test::kEnterPrueba + open_ganancia +
      "window ZQEDCTRA3\n"
      "  see \"Definición de Estado de Pérdidas y Ganancias\"\n"
      "  touch \"" + a_editing + "\"\n"
      "  wait-file \"" + b_told + "\"\n"
      "  check-layout\n"
      "  png \"" + kPng + "definicion_ganancias.png\"\n"
      "  press \"Terminar\"\n" +
      app_test::kAnswerClosingQuestion);
  // B logs in with the admin account that A's kCreateAdmin made, instead of creating it again.
  const std::string b = u8(
      "window DLG_PASSWORD\n"
      "  set 11 \"admin\"\n"
      "  set 13 \"secreto1\"\n"
      "  press \"Ingresar\"\n" + app_test::kEnterPrueba + open_ganancia +
      "window MSGSTOP\n"
      "  see \"en uso en otra terminal\"\n"
      "  check-layout\n"
      "  touch \"" + b_told + "\"\n"
      "  press \"Aceptar\"\n" +
      app_test::kAnswerClosingQuestion);
  const pid_t pa = app_test::start_zq(folder, {a, {app_test::kTerminalArg}}, "terminal_a");
  // B is started only after A's editor is open, so B's request meets a format already being
  // edited.
  wait_for_file(a_editing, pa);
  // B runs with its own terminal argument instead of kTerminalArg.
  app_test::RunOptions ob{b, {"0ABCDEFGH002"}};
  ob.env = {"TMPDIR=" + other_machine};
  const pid_t pb = app_test::start_zq(folder, ob, "terminal_b");
  int sa = 0, sb = 0;
  // B is awaited first because A's run cannot finish until B has touched b_told.
  waitpid(pb, &sb, 0);
  waitpid(pa, &sa, 0);
  auto rb = app_test::collect_zq(folder, "terminal_b", sb);
  auto ra = app_test::collect_zq(folder, "terminal_a", sa);
  // B's temporary folder is removed before any expectation can stop the test.
  std::filesystem::remove_all(other_machine);
  EXPECT_EQ(rb.status, 0) << rb.err << rb.transcript;
  EXPECT_EQ(ra.status, 0) << ra.err << ra.transcript;
  // GANANCIA still holds its eight rows once A saves after B's refused request.
  EXPECT_EQ(rows_of(folder.file("PRUEBA/GANANCIA.DBF")).size(), 8u);
}

// A consolidated balance sheet defined from the company menu: its lines
// name companies of the catalogue, one chosen with the company picker, and
// the definition and its list live in the program folder.
TEST(StatementFormatEditorScenario, AConsolidatedFormatTakesItsCompaniesFromTheCatalogue) {
  std::filesystem::create_directories(kPng);
  ProgramCopy folder;
  // The second company starts as a full copy of PRUEBA, so both folders have the same chart for
  // the account names.
  std::filesystem::copy(folder.file("PRUEBA"), folder.file("SEGUNDA"), std::filesystem::copy_options::recursive);
  // A catalogue with both companies is what the company picker in the editor offers. Each path
  // ends in a backslash, as the DIRECTORIO values later show.
  folder.write_table("ZQCTL.ORG",
                     "field EMPRESA C 45\nfield CAMINO C 30\nfield TIP_INV C 1\nfield ULT_PER C 2\nfield FECHA_INI D 8\n"
                     "row EMPRESA DE PRUEBA | PRUEBA\\\\ | P | 01 | 01-01-2026\n"
                     "row SEGUNDA EMPRESA | SEGUNDA\\\\ | P | 01 | 01-01-2026\n");
  // The second line leaves its company empty. Terminar then opens the picker, where SEGUNDA is
  // chosen. The same run goes on to define PROPIO for the company itself.
  const std::string scenario = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window MAIN\n"
      "  menu \"Empresa/Definición de consolidados\"\n"
      "  menu \"Módulos/Contabilidad/Procesos/Definición de estados financieros\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window MENUTO\n"
      "  see \"Definición de\"\n"
      "  png \"" + kPng + "definicion_de_consolidado.png\"\n"
      "  check-layout\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window PEDIR_NOMBRE\n"
      "  set 102 \"CONSOL\"\n"
      "  press \"Aceptar\"\n"
      "window ZQEDCTRA3\n"
      "  see \"Definición de Balance General Consolidado\"\n"
      "  edit-cell 101 1 \"1\"\n"
      "  edit-cell 101 2 \"PRUEBA\\\"\n"
      "  edit-cell 101 3 \"1.1.05.\"\n"
      "  see \"CAJA\"\n"
      "  press \"Incluir\"\n"
      "  edit-cell 101 1 \"1\"\n"
      "  edit-cell 101 2 \"\"\n"
      "  edit-cell 101 3 \"1.1.05.\"\n"
      "  check-layout\n"
      "  png \"" + kPng + "definicion_consolidada.png\"\n"
      "  press \"Terminar\"\n"
      "window EDITORVS\n"
      "  see \"SEGUNDA EMPRESA\"\n"
      "  check-layout\n"
      "  png \"" + kPng + "empresas_consolidado.png\"\n"
      "  set 101 \"SEGUNDA\"\n"
      "  press \"Seleccionar\"\n"
      // After the consolidated edit the company's chart is open again: a
      // company format names its accounts from it.
      "window MENUTO\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window PEDIR_NOMBRE\n"
      "  set 102 \"PROPIO\"\n"
      "  press \"Aceptar\"\n"
      "window ZQEDCTRA3\n"
      "  see \"Definición de Balance General\"\n"
      "  edit-cell 101 1 \"1\"\n"
      "  edit-cell 101 2 \"1.1.10.\"\n"
      "  see \"BANCOS\"\n"
      "  press \"Terminar\"\n" +
      app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // The consolidated list is written in the program folder, not in PRUEBA.
  EXPECT_EQ(rows_of(folder.file("ZQBALCON.DBF")), (std::vector<std::string>{"CONSOL|"}));
  // The second row's folder, SEGUNDA\, comes from the picker, while its account and name repeat
  // the first row's.
  EXPECT_EQ(rows_of(folder.file("CONSOL.DBF")),
            (std::vector<std::string>{"1|PRUEBA\\|1.1.05.|CAJA|0.00", "1|SEGUNDA\\|1.1.05.|CAJA|0.00"}));
  // The consolidated list is not the company's.
  EXPECT_EQ(rows_of(folder.file("PRUEBA/ZQLISBAL.DBF")), (std::vector<std::string>{"BALANCE|", "PROPIO|"}));
  // BANCOS is named from PRUEBA's chart, which shows the chart was reopened after the consolidated
  // edit.
  EXPECT_EQ(rows_of(folder.file("PRUEBA/PROPIO.DBF")), (std::vector<std::string>{"1|1.1.10.|BANCOS|0.00"}));
}

}  // namespace
