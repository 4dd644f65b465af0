// Entering a company in the whole program: the picker's two headed columns,
// a user whose users-table record names another company is refused and can
// still leave, and is refused with the reason while another process holds
// the users table, a user admitted to no company is told so, a company whose
// terminal registry is damaged is refused with the reason, and the list of
// the company's terminals.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <filesystem>
#include <string>
#include <thread>

#include "app/zq_run.h"
#include "dbf/table.h"
#include "xbase/value.h"

namespace {

namespace fs = std::filesystem;
using app_test::kCreateAdmin;
using app_test::kTerminalArg;
using app_test::ProgramCopy;
using app_test::u8;

const std::string kLogin =
    "window DLG_PASSWORD\n"
    "  set 11 \"admin\"\n"
    "  set 13 \"secreto1\"\n"
    "  press \"Ingresar\"\n";
// The picker's way out: "Salir", then yes to ending the program.
const std::string kLeave = u8(
    "  press \"Salir\"\n"
    "window MSGYESNO\n"
    "  see \"Debe seleccionar una empresa para continuar\"\n"
    "  see \"¿Desea salir del programa?\"\n"
    "  press \"Sí\"\n");

fs::path png_path(const std::string& name) {
  fs::path dir = fs::path(ZQ_BINARY_DIR) / "app_png";
  fs::create_directories(dir);
  fs::remove(dir / name);
  return dir / name;
}

// The first start: the administrator is created, and the picker is left
// without entering any company, which ends the program.
void create_administrator(const ProgramCopy& folder) {
  // Tests run in parallel: each writes a picture of its own.
  const fs::path png =
      png_path(std::string("selecempr_") + testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
  auto r = app_test::run_zq(folder, {kCreateAdmin + "window SelecEmpr\n  see \"EMPRESA DE PRUEBA\"\n  check-layout\n  png \"" +
                                         png.string() + "\"\n" + kLeave,
                                     {kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_NE(r.transcript.find("text 101 grid \"EMPRESA|PATH\""), std::string::npos) << r.transcript;
  EXPECT_TRUE(fs::exists(png));
}

// Gives the users table's only user this company folder.
void set_user_company(const ProgramCopy& folder, const std::string& camino) {
  auto t = dbf::Table::open(folder.file("Saclaves.org").string(), false, false);
  std::string rec;
  ASSERT_TRUE(t->read_record(1, rec));
  const int field = t->header().field_index("CAMINO");
  ASSERT_GE(field, 0);
  dbf::encode_field(t->fields()[static_cast<size_t>(field)], rec.data(), xb::Value::str(camino));
  t->write_record(1, rec);
}

const char* const kTwoCompanies =
    "field EMPRESA C 45\nfield CAMINO C 30\nfield TIP_INV C 1\nfield ULT_PER C 2\nfield FECHA_INI D 8\n"
    "row EMPRESA DE PRUEBA | PRUEBA\\\\ | P | 01 | 01-01-2026\n"
    "row OTRA EMPRESA | OTRA\\\\ | P | 01 | 01-01-2026\n";

TEST(CompanyEntry, ACompanyNotTheUsersIsRefusedAndThePickerStillLetsTheUserLeave) {
  ProgramCopy folder;
  create_administrator(folder);
  folder.write_table("ZQCTL.ORG", kTwoCompanies);
  set_user_company(folder, "OTRA\\");
  const std::string scenario = kLogin +
                               "window SelecEmpr\n"
                               "  set 101 \"EMPRESA DE PRUEBA\"\n"
                               "  press \"Aceptar\"\n"
                               "window MSGALERT\n"
                               "  see \"Usuario NO autorizado para esta Empresa\"\n"
                               "  keys \"{Enter}\"\n"
                               "window SelecEmpr\n" +
                               kLeave;
  auto r = app_test::run_zq(folder, {scenario, {kTerminalArg}});
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
  // The refused company never saw this terminal.
  EXPECT_EQ(app_test::read_file(folder.file("PRUEBA/zqUsers.DBF")),
            app_test::read_file(fs::path(ZQ_BINARY_DIR) / "program/PRUEBA/zqUsers.DBF"));
}

// The users table held exclusively by another process (the users
// administration of another terminal; this test here) cannot tell whether
// the user belongs to the company: the entry is refused with the reason,
// never let through unchecked.
TEST(CompanyEntry, AUserOfAnotherCompanyIsRefusedWithTheReasonWhileAnotherProcessHoldsTheUsersTable) {
  ProgramCopy folder;
  create_administrator(folder);
  folder.write_table("ZQCTL.ORG", kTwoCompanies);
  set_user_company(folder, "OTRA\\");
  const std::string at_picker = folder.path().string() + ".at_picker", held = folder.path().string() + ".held";
  const fs::path png = png_path("rights_unreadable.png");
  const std::string scenario = kLogin +
                               "window SelecEmpr\n"
                               "  touch \"" + at_picker + "\"\n"
                               "  wait-file \"" + held + "\"\n"
                               "  set 101 \"EMPRESA DE PRUEBA\"\n"
                               "  press \"Aceptar\"\n"
                               "window ERRORDLG\n"
                               "  see \"No se pudo leer Saclaves.org: la tabla de usuarios\"\n" +
                               u8("  see \"abierta en uso exclusivo en otra terminal\"\n"
                                  "  see \"No se puede comprobar que el usuario esté autorizado para esta empresa\"\n") +
                               "  check-layout\n"
                               "  png \"" + png.string() + "\"\n"
                               "  press \"Omitir\"\n"
                               "window SelecEmpr\n" +
                               kLeave;
  const pid_t pid = app_test::start_zq(folder, {scenario, {kTerminalArg}}, "held");
  int status = 0;
  bool ended = false;
  // The program signs when its picker is up; the deadline only keeps a
  // broken build from hanging the suite.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(at_picker) && !ended && std::chrono::steady_clock::now() < give_up) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  {
    auto hold = dbf::Table::open(folder.file("Saclaves.org").string(), false, false);
    std::ofstream(held).put(0);
    if (!ended) waitpid(pid, &status, 0);
  }
  auto r = app_test::collect_zq(folder, "held", status);
  fs::remove(at_picker);
  fs::remove(held);
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(png));
  // The refused company never saw this terminal.
  EXPECT_EQ(app_test::read_file(folder.file("PRUEBA/zqUsers.DBF")),
            app_test::read_file(fs::path(ZQ_BINARY_DIR) / "program/PRUEBA/zqUsers.DBF"));
}

TEST(CompanyEntry, AUserAdmittedToNoCompanyIsToldSoAndTheProgramEnds) {
  ProgramCopy folder;
  create_administrator(folder);
  set_user_company(folder, "OTRA\\");  // not in the catalogue
  const std::string scenario =
      kLogin + u8("window MSGSTOP\n"
                  "  see \"El usuario ADMIN no tiene acceso a ninguna empresa del catálogo.\"\n"
                  "  see \"El programa terminará su ejecución.\"\n"
                  "  press \"Aceptar\"\n");
  auto r = app_test::run_zq(folder, {scenario, {kTerminalArg}});
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
  EXPECT_EQ(r.transcript.find("\"SelecEmpr\""), std::string::npos) << r.transcript;
}

// A company whose terminal registry is damaged cannot be entered: the user
// is told which company and why, the picker comes back, and the registry is
// left as it was.
TEST(CompanyEntry, ADamagedTerminalRegistryKeepsTheUserOutWithTheReason) {
  ProgramCopy folder;
  const std::string damaged(200, 'x');
  folder.write("PRUEBA/zqUsers.DBF", damaged);
  const std::string scenario = kCreateAdmin +
                               u8("window SelecEmpr\n"
                                  "  press \"Aceptar\"\n"
                                  "window ERRORDLG\n"
                                  "  see \"No se puede entrar en la empresa EMPRESA DE PRUEBA:\"\n"
                                  "  see \"no es una tabla DBF\"\n"
                                  "  press \"Omitir\"\n"
                                  "window SelecEmpr\n") +
                               kLeave;
  auto r = app_test::run_zq(folder, {scenario, {kTerminalArg}});
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
  EXPECT_EQ(app_test::read_file(folder.file("PRUEBA/zqUsers.DBF")), damaged);
  // Told through the error handler, so it is in the log too.
  EXPECT_NE(app_test::read_file(folder.file("Error/Error.Dbf")).find("No se puede entrar en la empresa"),
            std::string::npos);
}

// The warning of movements not yet posted, called by a company's script,
// over a pending journal that is not a table: the user reads which file and
// why in the error dialog (logged too), not a silence that says "nothing
// pending".
TEST(CompanyEntry, AnUnreadablePendingJournalIsToldWithItsReason) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "needs the script runner (EJECUTAR)";
  ProgramCopy folder;
  folder.write("PRUEBA/ZQPDTCON.DBF", "no es una tabla");  // shorter than a table's header
  folder.edit_script("ElCliente", "OAEXT1:ADD(\"ElCliente\", \"\")\r\nG_CAMINO := \"PRUEBA\\\"\r\nMIRAPEND()");
  const fs::path png = png_path("pendiente_ilegible.png");
  auto r = app_test::run_zq(folder, {"window ERRORDLG\n"
                                     "  see \"No se pudo leer\"\n"
                                     "  see \"ZQPDTCON.DBF\"\n"
                                     "  see \"Archivo DBF truncado\"\n"
                                     "  check-layout\n"
                                     "  png \"" + png.string() + "\"\n"
                                     "  press \"Omitir\"\n",
                                     {}, true});
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(png));
  // The log's memo holds the whole text.
  EXPECT_NE(app_test::read_file(folder.file("Error/Error.FPT")).find("ZQPDTCON.DBF"), std::string::npos);
}

// The terminals' list of the status bar, rendered from its layout: the
// start-up script opens it over a registry of two terminals.
TEST(CompanyEntry, TheTerminalListShowsTheRegistry) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "needs the script runner (EJECUTAR)";
  ProgramCopy folder;
  folder.write_table("PRUEBA/zqUsers.DBF",  // over the empty one the sample company ships
                     "field TERMINAL C 12\nfield ACTIVO C 1\nrow ABCDEFGH.001 | S\nrow CAJA0001.002 | N\n");
  folder.edit_script("ElCliente", "OAEXT1:ADD(\"ElCliente\", \"\")\r\nG_CAMINO := \"PRUEBA\\\"\r\nLASTERMINLS()");
  const fs::path png = png_path("dlg_termin1.png");
  auto r = app_test::run_zq(folder, {"window Dlg_Termin1\n"
                                     "  see \"ABCDEFGH.001 | S\"\n"
                                     "  check-layout\n"
                                     "  png \"" + png.string() + "\"\n"
                                     "  press \"Salir\"\n",
                                     {}, true});
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_NE(r.transcript.find("text 11 grid \"TERMINAL|ESTADO\""), std::string::npos) << r.transcript;
  EXPECT_TRUE(fs::exists(png));
}

}  // namespace
