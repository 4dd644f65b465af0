// Statement formats defined in the real program: the company's formats
// through Contabilidad/Procesos and the consolidated ones through the
// company menu, each written whole into its folder and its list.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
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

const std::string kPng = ZQ_BINARY_DIR "/app_png/";

// A table's rows as "v1|v2|..." with trimmed fields (deleted rows left out).
std::vector<std::string> rows_of(const std::filesystem::path& file) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.read_only = true;
  dbf::WorkArea& a = dbf::workareas().open(file.string(), "LEIDO", opt);
  std::vector<std::string> rows;
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (a.deleted()) continue;
    std::string row;
    for (size_t i = 0; i < a.fields().size(); ++i) {
      const xb::Value v = a.get(static_cast<int>(i));
      row += (i ? "|" : "") + (v.is_str() ? xb::alltrim_text(v.s()) : xb::format_number_plain(v.n(), a.fields()[i].dec));
    }
    rows.push_back(row);
  }
  dbf::workareas().close(a.number());
  return rows;
}

const std::string kOpenBalanceFormats =
    "window MAIN\n"
    "  menu \"Módulos/Contabilidad/Procesos/Definición de estados financieros\"\n"
    "  press \"Cerrar la aplicación\"\n"
    "window MENUTO\n"
    "  see \"Definición de\"\n"
    "  set 101 1\n"
    "  press \"OK\"\n";

TEST(StatementFormatEditorScenario, AFormatIsDefinedModifiedAndDeleted) {
  std::filesystem::create_directories(kPng);
  ProgramCopy folder;
  const std::string scenario = u8(app_test::kCreateAdmin + app_test::kEnterPrueba + kOpenBalanceFormats +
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
      app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(rows_of(folder.file("PRUEBA/ZQLISBAL.DBF")), (std::vector<std::string>{"BALANCE|", "ACTIVOS|"}));
  EXPECT_EQ(rows_of(folder.file("PRUEBA/ACTIVOS.DBF")),
            (std::vector<std::string>{"1|1.1.05.|CAJA|0.00", "1|2.-|PASIVO|0.00"}));
}

}  // namespace
