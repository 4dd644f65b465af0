// The terminal's parameters and the point-of-sale supervisors reached from
// the real program's menu: what the user saves lands in the terminal's
// parameter file, the company's directory record and the supervisors table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "xbase/mem_file.h"
#include "xbase/runtime.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

const std::string kCreateAdminAndEnter = app_test::kCreateAdmin + app_test::kEnterPrueba + "window MAIN\n";
const std::string kClose = "  press \"Cerrar la aplicación\"\n";
const std::string kQuestion =
    "window ALERT\n"
    "  see \"¿Desea terminar su sesión?\"\n"
    "  press \"Sí\"\n";

fs::path find_file(const fs::path& dir, const std::string& name) {
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename() == name) return e.path();
  return {};
}

xb::Value saved(const fs::path& mem, const char* name) {
  for (const auto& v : xb::read_mem_file(mem.string()))
    if (v.name == name) return v.value;
  return {};
}

std::string company_warehouse(const fs::path& dir_table) {
  auto t = dbf::Table::open(dir_table.string(), true, true);
  std::string image;
  for (uint32_t r = 1; r <= t->refresh_count(); ++r) {
    if (!t->read_record(r, image)) continue;
    const auto& f = t->fields();
    if (dbf::decode_field(f[static_cast<size_t>(t->header().field_index("CLAVE"))], image.data(), nullptr).s() != "00000")
      continue;
    return dbf::decode_field(f[static_cast<size_t>(t->header().field_index("AUTORIZA"))], image.data(), nullptr).s();
  }
  return {};
}

TEST(TerminalScenario, ParametersAndSupervisorsFromTheMenu) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // The main window's steps first; each window they open answers in turn.
  const std::string scenario = u8(
      kCreateAdminAndEnter +
      "  menu \"Otros/Instalación Periféricos\"\n"
      "  menu \"Otros/Instalación Periféricos\"\n"
      "  menu \"Seguridad/Supervisores P.O.S.\"\n" +
      kClose +
      "window FOLD_PARAMET\n"
      "  check-layout\n"
      "  see \"Tipo de IVA P.O.S.:\"\n"
      "  press \"Salir\"\n"
      "window FOLD_PARAMET\n"
      "  set 121 \"1\"\n"
      "  set 123 \"02\"\n"
      "  press \"Grabar\"\n"
      "window Dlg_SupPOS\n"
      "  check-layout\n"
      "  press \"Nuevo\"\n"
      "  press \"Salir\"\n"
      "window DLG_DATOSSUP\n"
      "  set 11 \"MARTA\"\n"
      "  set 13 \"CLAVE55\"\n"
      "  press \"Grabar\"\n" +
      kQuestion);
  auto r = app_test::run_zq(folder, {scenario, {"0ABCDEFGH001"}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  xb::init_runtime();
  dbf::init_engine();
  const fs::path params = find_file(folder.file("PRUEBA"), "QlvParam.mem");
  ASSERT_FALSE(params.empty()) << r.transcript;
  EXPECT_EQ(saved(params, "LPARMCCCJP").s(), "1.1.05.05      ");
  EXPECT_EQ(saved(params, "LPARMTPIVP").s(), "1");
  EXPECT_EQ(saved(params, "LPARMBDPOS").s(), "02");
  EXPECT_EQ(company_warehouse(folder.file("PRUEBA/ZQDIR.DBF")).substr(0, 2), "02");
  const std::string sup = app_test::read_file(folder.file("zqSupPos.dbf"));
  EXPECT_NE(sup.find("MARTA"), std::string::npos);
  EXPECT_EQ(sup.find("CLAVE55"), std::string::npos);
  EXPECT_NE(app_test::read_file(folder.file("zqSupPos.ini")).find("CONTROL=S"), std::string::npos);
}

// F4 on the cash account opens the chart's pick list (the field carries the
// chart's lookup variable); the chosen account is what "&Grabar" saves.
TEST(TerminalScenario, F4OnTheCashAccountPicksFromTheChart) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const std::string scenario = u8(
      kCreateAdminAndEnter +
      "  menu \"Otros/Instalación Periféricos\"\n" +
      kClose +
      // The list opens inside the dialog's F4; its steps follow the dialog's.
      "window FOLD_PARAMET\n"
      "  focus 128\n"
      "  keys \"{F4}\"\n"
      "  see \"1.1.10.05\"\n"
      "  press \"Grabar\"\n"
      "window EDITORVS\n"
      "  see \"CAJA GENERAL\"\n"
      "  focus 103\n"
      "  keys \"1.1.10.05\"\n"
      "  press \"Seleccionar\"\n" +
      kQuestion);
  auto r = app_test::run_zq(folder, {scenario, {"0ABCDEFGH001"}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  xb::init_runtime();
  dbf::init_engine();
  const fs::path params = find_file(folder.file("PRUEBA"), "QlvParam.mem");
  ASSERT_FALSE(params.empty()) << r.transcript;
  EXPECT_EQ(saved(params, "LPARMCCCJP").s(), "1.1.10.05      ");
}

// Misspelt lines of the port maps are told by line when the program starts
// (the program folder's map) and when the port setup opens (the terminal's
// map too), before any printing finds the port not ready.
TEST(TerminalScenario, FaultyPortMapLinesAreToldAtStartAndWhenThePortSetupOpens) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("Puertos.map", "# impresoras\nLPT1 = queue Oficina\nLTP2 = queue Bodega\n");
  fs::create_directories(folder.file("PRUEBA/ABCDEFGH.001"));
  folder.write("PRUEBA/ABCDEFGH.001/Puertos.map", "LPT1 = devise /dev/usb/lp0\n");
  const std::string png = std::string(ZQ_BINARY_DIR) + "/terminal_png/port_map_faults.png";
  fs::create_directories(fs::path(png).parent_path());
  const std::string scenario = u8(
      "window MSGALERT\n"
      "  see \"línea 3: \"\"LTP2\"\" no es un puerto\"\n"
      "  press \"Aceptar\"\n" +
      kCreateAdminAndEnter +
      "  menu \"Otros/Instalación Periféricos\"\n" +
      kClose +
      "window MSGALERT\n"
      "  see \"de esta terminal\"\n"
      "  see \"línea 1: \"\"devise\"\" no es una salida\"\n"
      "  see \"LTP2\"\n"
      "  png \"" + png + "\"\n"
      "  press \"Aceptar\"\n"
      "window FOLD_PARAMET\n"
      "  press \"Salir\"\n" +
      kQuestion);
  auto r = app_test::run_zq(folder, {scenario, {"0ABCDEFGH001"}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_TRUE(fs::exists(png));
}

}  // namespace
