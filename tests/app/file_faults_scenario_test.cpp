// Damaged and read-only files in the real program, as a user meets them:
// each message names the file and says what to do, in Spanish, without
// the engine's internal codes; the error log keeps the detail and its
// printout is UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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

// A users table the program may not write: the administrator learns why
// it cannot be opened for changes, and the program goes on.
TEST(FileFaultsScenario, AReadOnlyUsersTableSaysWhyItCannotBeOpened) {
  ProgramCopy folder;
  auto first = app_test::run_zq(folder, {u8(app_test::kLoginAndLeave), {app_test::kTerminalArg}});
  ASSERT_EQ(first.status, 0) << first.err << first.transcript;
  // Another user runs the program: everything is writable but the table.
  const auto all = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
  fs::permissions(folder.path(), all, fs::perm_options::add);
  for (const auto& e : fs::recursive_directory_iterator(folder.path()))
    fs::permissions(e.path(), e.is_directory() ? all : all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
                    fs::perm_options::replace);
  fs::permissions(folder.file("Saclaves.org"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::replace);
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
