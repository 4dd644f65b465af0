// Damaged and read-only files in the real program, as a user meets them:
// each message names the file and says what to do, in Spanish, without
// the engine's internal codes; the error log keeps the detail and its
// printout is UTF-8.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/zq_run.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

std::string png_file(const std::string& name) {
  const fs::path dir = fs::path(ZQ_BINARY_DIR) / "app_png";
  fs::create_directories(dir);
  return (dir / name).string();
}

// Overwrites bytes of a file in place.
void poke(const fs::path& file, std::streamoff at, const std::string& bytes) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(at);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(FileFaultsScenario, ADamagedChartHeaderIsToldWithItsFileAndWhatToDo) {
  ProgramCopy folder;
  poke(folder.file("PRUEBA/ZQMAE.DBF"), 8, std::string("\x05\x00", 2));  // a header shorter than its own start
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window ERRORDLG\n"
                                  "  see \"ZQMAE.DBF\"\n"
                                  "  see \"Restaure la tabla desde su última copia de respaldo\"\n"
                                  "  check-layout\n"
                                  "  png \"" + png_file("error_zqmae_danado.png") + "\"\n"
                                  "  press \"Imprimir\"\n"
                                  "  press \"Salir\"\n");
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  EXPECT_EQ(r.status, 1) << r.err << r.transcript;  // Salir ends the program
  EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
  // The user read no internal codes; the log keeps them.
  for (const char* code : {"DBFCDX", "/???", "DOS Error"}) EXPECT_EQ(r.transcript.find(code), std::string::npos) << code;
  EXPECT_NE(app_test::read_file(folder.file("Error/Error.Dbf")).find("DBFCDX"), std::string::npos);
  // The printout is UTF-8 and holds nothing of another system's calls.
  const std::string printed = app_test::read_file(folder.file("Error/Error.prn"));
  EXPECT_NE(printed.find(u8("   Máximo de ficheros abiertos: ")), std::string::npos) << printed;
  EXPECT_NE(printed.find(u8("ERROR DEL PROGRAMA")), std::string::npos) << printed;
  EXPECT_EQ(printed.find("SetHandleCount"), std::string::npos) << printed;
}

// Everything in the folder writable by another user (who runs the program).
void open_to_other_user(const ProgramCopy& folder) {
  const auto all = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
  fs::permissions(folder.path(), all, fs::perm_options::add);
  for (const auto& e : fs::recursive_directory_iterator(folder.path()))
    fs::permissions(e.path(), e.is_directory() ? all : all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
                    fs::perm_options::replace);
}

const auto kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

// The bytes of a file.
std::string bytes_of(const fs::path& file) { return app_test::read_file(file); }

// January's balances become read-only while the user works in PRUEBA: the
// posting of a voucher stops at the error handler, whose message names the
// file and says what to do (retry once it is writable, or leave it); left,
// the posting says that every voucher stays pending, and neither the
// balances nor the journal hold a part of it.
TEST(FileFaultsScenario, BalancesMadeReadOnlyWhileWorkingKeepTheVoucherPending) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  auto first = app_test::run_zq(folder, {u8(app_test::kLoginAndLeave), {app_test::kTerminalArg}});
  ASSERT_EQ(first.status, 0) << first.err << first.transcript;
  open_to_other_user(folder);
  if (const std::string why = app_test::why_other_user_cannot_run(folder); !why.empty()) GTEST_SKIP() << why;
  const std::string at_main = folder.file("at_main").string(), held = folder.file("held").string();
  const std::string balances = bytes_of(folder.file("PRUEBA/ZQDAACON.01"));
  const std::string scenario = u8(
      "window DLG_PASSWORD\n"
      "  set 11 \"admin\"\n"
      "  set 13 \"secreto1\"\n"
      "  press \"Ingresar\"\n" +
      app_test::kEnterPrueba +
      "window MAIN\n"
      "  touch \"" + at_main + "\"\n"
      "  wait-file \"" + held + "\"\n"
      "  menu \"Módulos/Contabilidad/Transacciones/Asientos contables\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window title \"Tipo de Asiento\"\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window DLG_AS_CONTAB\n"
      "  set 104 \"15-01-2026\"\n"
      "  keys \"{Tab}\"\n"
      "  set 105 \"1.1.05.05\"\n"
      "  set 106 \"00012\"\n"
      "  set 107 \"EC\"\n"
      "  set 108 \"1\"\n"
      "  set 109 \"Apertura de caja\"\n"
      "  set 110 \"1000\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      "  set 105 \"1.1.10.05\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      "  press \"Terminar\"\n"
      "window title \"Terminar Asiento\"\n"
      "  set 101 4\n"
      "  press \"OK\"\n"
      "window ALERT\n"
      "  see \"Desea imprimir Comprobante\"\n"
      "  press \"No\"\n"
      "window PACONTABIL\n"
      "  set 150 \"NT00000001\"\n"
      "  double-click 150\n"
      "  press \"Contabilizar\"\n"
      "window ERRORDLG\n"
      "  see \"No se puede abrir PRUEBA/ZQDAACON.01\"\n"
      "  see \"Quite la marca de sólo lectura\"\n"
      "  check-layout\n"
      // Written where the other user may write, then kept with the others.
      "  png \"" + folder.file("saldos.png").string() + "\"\n"
      "  press \"Omitir\"\n"
      "window MSGALERT\n"
      "  see \"Existen asientos sin archivar\"\n"
      "  see \"ningún asiento se contabilizó y todos siguen en el pendiente\"\n"
      "  check-layout\n"
      "  png \"" + folder.file("sin_archivar.png").string() + "\"\n"
      "  press \"Aceptar\"\n"
      "window ALERT\n"
      "  see \"Desea trabajar con otro comprobante\"\n"
      "  press \"No\"\n" +
      app_test::kAnswerClosingQuestion);
  app_test::RunOptions options{scenario, {app_test::kTerminalArg}};
  options.as_other_user = true;
  const pid_t pid = app_test::start_zq(folder, options, "readonly");
  int status = 0;
  bool ended = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(at_main) && !ended && std::chrono::steady_clock::now() < give_up) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  fs::permissions(folder.file("PRUEBA/ZQDAACON.01"), kReadOnly, fs::perm_options::replace);
  std::ofstream(held).put(0);
  if (!ended) waitpid(pid, &status, 0);
  auto r = app_test::collect_zq(folder, "readonly", status);
  fs::permissions(folder.file("PRUEBA/ZQDAACON.01"), fs::perms::owner_write, fs::perm_options::add);
  std::error_code ec;
  fs::copy_file(folder.file("saldos.png"), png_file("saldos_solo_lectura.png"), fs::copy_options::overwrite_existing, ec);
  fs::copy_file(folder.file("sin_archivar.png"), png_file("saldos_sin_archivar.png"), fs::copy_options::overwrite_existing,
                ec);
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
  for (const char* code : {"DBFCDX", "/???", "DOS Error", "Permission denied"})
    EXPECT_EQ(r.transcript.find(code), std::string::npos) << code << r.transcript;
  // Nothing lost, nothing half done.
  const std::string pending = bytes_of(folder.file("PRUEBA/ZQPDTCON.DBF"));
  EXPECT_NE(pending.find("NT00000001"), std::string::npos);
  EXPECT_EQ(bytes_of(folder.file("PRUEBA/ZQDAACON.01")), balances);
  if (fs::exists(folder.file("PRUEBA/ZQTRACON.01"))) {
    EXPECT_EQ(bytes_of(folder.file("PRUEBA/ZQTRACON.01")).find("NT00000001"), std::string::npos);
  }
}

// A users table the program may not write: the administrator learns why
// it cannot be opened for changes, and the program goes on.
TEST(FileFaultsScenario, AReadOnlyUsersTableSaysWhyItCannotBeOpened) {
  ProgramCopy folder;
  auto first = app_test::run_zq(folder, {u8(app_test::kLoginAndLeave), {app_test::kTerminalArg}});
  ASSERT_EQ(first.status, 0) << first.err << first.transcript;
  // Another user runs the program: everything is writable but the table.
  open_to_other_user(folder);
  fs::permissions(folder.file("Saclaves.org"), kReadOnly, fs::perm_options::replace);
  const std::string scenario = u8(
      "window DLG_PASSWORD\n"
      "  set 11 \"admin\"\n"
      "  set 13 \"secreto1\"\n"
      "  press \"Ingresar\"\n" +
      app_test::kEnterPrueba +
      "window MAIN\n"
      "  menu \"Seguridad/Usuarios del sistema\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window MSGSTOP\n"
      "  see \"No se pudo abrir la tabla de usuarios\"\n"
      "  see \"Saclaves.org\"\n"
      "  see \"sólo lectura\"\n"
      "  check-layout\n"
      // Written where the other user may write, then kept with the others.
      "  png \"" + folder.file("saclaves.png").string() + "\"\n"
      "  press \"Aceptar\"\n" +
      app_test::kAnswerClosingQuestion);
  app_test::RunOptions options{scenario, {app_test::kTerminalArg}};
  options.as_other_user = true;
  auto r = app_test::run_zq(folder, options);
  fs::permissions(folder.file("Saclaves.org"), fs::perms::owner_write, fs::perm_options::add);
  std::error_code ec;
  fs::copy_file(folder.file("saclaves.png"), png_file("saclaves_solo_lectura.png"), fs::copy_options::overwrite_existing, ec);
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
}

}  // namespace
