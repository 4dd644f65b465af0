// The login, the first start and the users table on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "kit/scripted_user.h"
#include "runner/tpublic.h"
#include "shell/login.h"
#include "shell/main_window_support.h"
#include "shell/password.h"
#include "shell/rights.h"
#include "shell/startup.h"
#include "xbase/error.h"
#include "xbase/memvars.h"

namespace {

using shell_test::MainWindowFolder;

// Reads the whole file as raw bytes so the test can search the users table for a password in plain
// text.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads one member of the OPSWUS public container as text; the login writes the signed-in user's
// data there.
std::string opswus(const char* member) { return runner::public_container("OPSWUS")->get(member).s(); }

// Builds a user from new_user's defaults with only its path (camino) set; an empty path is the
// default.
shell::UserRecord user(const std::string& name, const std::string& camino = {}) {
  shell::UserRecord u = shell::new_user(name);
  u.camino = camino;
  return u;
}

TEST(Password, HashesAreSaltedAndVerifyOnlyTheirPassword) {
  // The same password hashed twice gives two different hashes, so each hash is salted. Each hash
  // must still fit the stored width and must not contain the password.
  const std::string a = shell::hash_password("clave-uno"), b = shell::hash_password("clave-uno");
  EXPECT_NE(a, b);
  EXPECT_LT(a.size(), static_cast<size_t>(shell::kPasswordHashWidth));
  EXPECT_EQ(a.find("clave-uno"), std::string::npos);
  EXPECT_TRUE(shell::verify_password(a, "clave-uno"));
  EXPECT_FALSE(shell::verify_password(a, "clave-dos"));
  // An empty hash, or a string that is not a hash, verifies no password, not even itself.
  EXPECT_FALSE(shell::verify_password("", ""));
  EXPECT_FALSE(shell::verify_password("no es un hash", "no es un hash"));
}

TEST(Login, AWrongPasswordIsRefusedAndTheRightOneLogsIn) {
  MainWindowFolder folder;
  folder.users({{user("ANA", "EMPRESA1"), "secreto-ana"}, {user("LUIS"), "secreto-luis"}});
  kit::ScriptedUser u;
  // Field 11 is the user and field 13 the password. The first try pairs ANA with LUIS's password,
  // so a refusal shows the password is checked against the named user only; the lower-case name
  // still logs in as ANA.
  u.on("DLG_PASSWORD")
      .see("Torvinella Vandremoor - Ingreso de Usuario")
      .set(11, "ana")
      .set(13, "secreto-luis")  // another user's password
      .press("Ingresar")
      .set(11, "ana")
      .set(13, "secreto-ana")
      .press("Ingresar");
  u.on("MSGALERT").see("Password incorrecto !").press("Aceptar");
  shell::ZQPAS();
  EXPECT_TRUE(u.done()) << u.report();
  EXPECT_EQ(opswus("cUsuario"), "ANA");
  EXPECT_EQ(opswus("xg_Camino"), "EMPRESA1");
  // The password is not kept in the publics: xg_Clave stays empty.
  EXPECT_EQ(opswus("xg_Clave"), "");
  // The rights are the record's, the hash left out.
  const xb::Value prior = xb::get_var("G_PRIOR");
  ASSERT_TRUE(prior.is_array());
  // The rights array has 53 rows. Its second row is the slot named CLAVE, and that slot is
  // emptied.
  ASSERT_EQ(prior.a()->items.size(), 53u);
  EXPECT_EQ(prior.a()->items[1].a()->items[0].s(), "CLAVE");
  EXPECT_EQ(prior.a()->items[1].a()->items[1].s(), "");
  EXPECT_TRUE(shell::user_may("V42", 1));
}

TEST(Login, ThreeFailuresEndTheProgramWithoutAThirdMessage) {
  MainWindowFolder folder;
  folder.users({{user("ANA"), "secreto-ana"}});
  kit::ScriptedUser u;
  // Three failures of different kinds: a wrong password, an unknown user with a valid password,
  // and an empty password.
  u.on("DLG_PASSWORD")
      .set(11, "ANA").set(13, "uno").press("Ingresar")
      .set(11, "NADIE").set(13, "secreto-ana").press("Ingresar")
      .set(11, "ANA").set(13, "").press("Ingresar");
  // Only two alerts are scripted; after the third failure the stop message comes with no alert
  // before it.
  u.on("MSGALERT").see("Password incorrecto !").press("Aceptar");
  u.on("MSGALERT").see("Password incorrecto !").press("Aceptar");
  u.on("MSGSTOP").see("La contraseña fue rechazada tres veces.").see("El programa terminará su ejecución.").press("Aceptar");
  // ZQPAS throws QuitRequest, sets LERRORINIC and leaves V42 denied.
  EXPECT_THROW(shell::ZQPAS(), xb::QuitRequest);
  EXPECT_TRUE(u.done()) << u.report();
  EXPECT_TRUE(xb::get_var("LERRORINIC").l());
  EXPECT_FALSE(shell::user_may("V42", 1));
}

// The splash is gone before the login shows; leaving the login without a
// user says that the program ends, and ends it.
TEST(Login, TheSplashIsGoneAndEscSaysTheProgramEnds) {
  MainWindowFolder folder;
  folder.users({{user("ANA"), "secreto-ana"}});
  // The splash is opened first. The handler of the password dialog records whether the splash is
  // still open when that dialog appears.
  shell::DLGMENINI("Cargando aplicación.....");
  bool splash_shown = true;
  kit::ScriptedUser u;
  u.on("DLG_PASSWORD").call([&](kit::WindowView&) { splash_shown = shell::splash_open(); }).keys("{Esc}");
  u.on("MSGSTOP").see("No ingresó ningún usuario.").see("El programa terminará su ejecución.").press("Aceptar");
  EXPECT_THROW(shell::ZQPAS(), xb::QuitRequest);
  EXPECT_TRUE(u.done()) << u.report();
  EXPECT_FALSE(splash_shown);
  EXPECT_TRUE(xb::get_var("LERRORINIC").l());
}

// The login's dialogs as the program folder lays them out.
TEST(Login, DialogsAreDrawnFromTheirTemplates) {
  MainWindowFolder folder;
  // The real dialog templates are copied into the test folder so their layout is checked. The
  // pictures go to the build folder for a person to look at.
  const auto program = std::filesystem::path(ZQ_BINARY_DIR) / "program";
  for (const char* dlg : {"DLG_PASSWORD.dlg", "DLG_PRIMERUSUARIO.dlg"})
    std::filesystem::copy_file(program / dlg, folder.path() / dlg);
  const auto dir = std::filesystem::path(ZQ_BINARY_DIR) / "users_png";
  std::filesystem::create_directories(dir);
  kit::ScriptedUser u;
  // With no users yet, the first-start dialog shows. Cancelling it ends the program; once a user
  // is added, the ordinary login dialog shows instead.
  u.on("DLG_PRIMERUSUARIO").check_layout().png((dir / "primer_usuario.png").string()).press("Cancelar");
  u.on("MSGSTOP").press("Aceptar");
  EXPECT_THROW(shell::ZQPAS(), xb::QuitRequest);
  folder.users({{user("ANA"), "secreto-ana"}});
  u.on("DLG_PASSWORD")
      .set(11, "ANA")
      .check_layout()
      .png((dir / "ingreso.png").string())
      .set(13, "secreto-ana")
      .press("Ingresar");
  shell::ZQPAS();
  EXPECT_TRUE(u.done()) << u.report();
}

TEST(Login, FirstStartOnAnEmptyTableCreatesTheAdministrator) {
  MainWindowFolder folder;
  // The table starts empty, so ZQPAS takes the first-start path rather than the login.
  ASSERT_TRUE(shell::load_users("Saclaves.org").empty());
  kit::ScriptedUser u;
  // On the first try the confirmation in field 15 differs from the password, which raises the
  // alert. On the second try the two match.
  u.on("DLG_PRIMERUSUARIO")
      .set(11, "admin")
      .set(13, "clave-admin")
      .set(15, "otra-clave")
      .press("Crear")
      .set(11, "admin")
      .set(13, "clave-admin")
      .set(15, "clave-admin")
      .press("Crear");
  u.on("MSGALERT").see("Las contraseñas no coinciden.").press("Aceptar");
  shell::ZQPAS();
  EXPECT_TRUE(u.done()) << u.report();
  const auto users = shell::load_users("Saclaves.org");
  ASSERT_EQ(users.size(), 1u);
  // The name is stored in upper case and the password only as a hash. Row 41 of the rights is all
  // 25 flags set, and user_may("V42", 1) then answers true.
  EXPECT_EQ(users[0].name, "ADMIN");
  EXPECT_TRUE(shell::verify_password(users[0].hash, "clave-admin"));
  EXPECT_EQ(users[0].rights[41], std::string(25, '1'));
  EXPECT_EQ(opswus("cUsuario"), "ADMIN");
  EXPECT_TRUE(shell::user_may("V42", 1));
  // On disk: the hash, never the password.
  const std::string bytes = file_bytes("Saclaves.org");
  EXPECT_EQ(bytes.find("clave-admin"), std::string::npos);
  EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
}

TEST(Login, CancellingTheFirstStartGrantsNothing) {
  MainWindowFolder folder;
  // std::remove does nothing if the file is missing; the first-start path runs on a missing table
  // as well as on an empty one.
  std::remove("Saclaves.org");  // a missing table is created empty
  kit::ScriptedUser u;
  u.on("DLG_PRIMERUSUARIO").press("Cancelar");
  u.on("MSGSTOP").see("No se creó el usuario administrador.").see("El programa terminará su ejecución.").press("Aceptar");
  EXPECT_THROW(shell::ZQPAS(), xb::QuitRequest);
  EXPECT_TRUE(u.done()) << u.report();
  EXPECT_TRUE(shell::load_users("Saclaves.org").empty());
  EXPECT_FALSE(shell::user_may("V42", 1));
}

TEST(UsersTable, SavingReplacesTheTableWhole) {
  MainWindowFolder folder;
  folder.users({{user("ANA"), "secreto-ana"}, {user("LUIS"), "secreto-luis"}});
  auto users = shell::load_users("Saclaves.org");
  ASSERT_EQ(users.size(), 2u);
  // One flag of the second user's row 4 is cleared, then the table is read back. This shows each
  // record's rights are written, and that no BuffPsw.dbf is left beside the table.
  users[1].rights[4][6] = '0';
  shell::save_users(users, "Saclaves.org");
  const auto again = shell::load_users("Saclaves.org");
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1].rights[4], "111111011111111111111111" "1");
  EXPECT_FALSE(std::filesystem::exists("BuffPsw.dbf"));
  // A save that cannot finish leaves the old table as it was.
  EXPECT_THROW(shell::save_users(users, "no-existe/Saclaves.org"), xb::XbError);
  EXPECT_EQ(shell::load_users("Saclaves.org").size(), 2u);
}

}  // namespace
