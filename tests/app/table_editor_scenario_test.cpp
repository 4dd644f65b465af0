// The table editor in the real program: Otros/Editar una tabla asks
// for a file, shows every field of it and writes an edited cell.
#include <gtest/gtest.h>

#include <string>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

std::string first_counter_text(const ProgramCopy& folder) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.read_only = true;
  dbf::WorkArea& a = dbf::workareas().open(folder.file("PRUEBA/ZQDOCUM.DBF").string(), "LEIDO", opt);
  a.go_to(1);
  const std::string text = xb::alltrim_text(a.get(a.field_index("TEXTO")).s());
  dbf::workareas().close(a.number());
  return text;
}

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
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(first_counter_text(folder), "FACTURA CAMBIADA");
}

}  // namespace
