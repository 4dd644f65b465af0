// Whole sessions of the real program: the first start creates the
// administrator, the user enters the sample company PRUEBA from the main
// window, the terminal is registered in the company and signed off when the
// user ends the session; a later start logs in against the users table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zq_run.h"

namespace {

using app_test::kCreateAdmin;
using app_test::kTerminalArg;
using app_test::ProgramCopy;
using app_test::u8;

// Entering PRUEBA from the main window's first display, which then shows
// the company and its period; ending the session from the bar's button with
// the closing question.
const std::string kEnter =
    "window SelecEmpr\n"
    "  set 101 1\n"
    "  press \"Aceptar\"\n"
    "window MAIN\n"
    "  see \"EMPRESA DE PRUEBA\"\n"
    "  see \"[01]\"\n";
const std::string kCloseStep = u8("  press \"Cerrar la aplicación\"\n");
const std::string kQuestion = u8(app_test::kAnswerClosingQuestion);
const std::string kEnterAndLeave = kEnter + kCloseStep + kQuestion;

const std::string kFirstStart = kCreateAdmin + kEnterAndLeave;

TEST(Session, FirstStartCreatesTheAdministratorEntersPruebaAndSignsOff) {
  ProgramCopy folder;
  // While the session runs, the terminals' control (a right of the user's
  // record in the company) lists this terminal as active.
  const std::string scenario = kCreateAdmin + kEnter + "  menu \"Seguridad/Control de Terminales\"\n" +
                               kCloseStep +
                               "window DLG_TERMINALES\n"
                               "  see \"ABCDEFGH.001 | Si\"\n"
                               "  press \"Salir\"\n" +
                               kQuestion;
  auto r = app_test::run_zq(folder, {scenario, {kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // The bar of the main window shows the company and its period.
  EXPECT_NE(r.transcript.find("EMPRESA DE PRUEBA"), std::string::npos) << r.transcript;
  EXPECT_NE(r.transcript.find("[01] ]"), std::string::npos) << r.transcript;
  // Password gets never show what was typed.
  EXPECT_EQ(r.transcript.find("secreto1"), std::string::npos);
  // The terminal was registered in PRUEBA and is inactive after the session.
  EXPECT_EQ(app_test::registry_rows(folder), std::vector<std::string>{"ABCDEFGH.001|N"});
  // The users table holds the administrator with a hash, never the password.
  const std::string users = app_test::read_file(folder.file("Saclaves.org"));
  EXPECT_NE(users.find("ADMIN"), std::string::npos);
  EXPECT_NE(users.find("$argon2"), std::string::npos);
  EXPECT_EQ(users.find("secreto1"), std::string::npos);
  EXPECT_EQ(users.find("SECRETO1"), std::string::npos);
}

TEST(Session, ALaterStartRefusesAWrongPasswordAndTakesTheRightOne) {
  ProgramCopy folder;
  ASSERT_EQ(app_test::run_zq(folder, {kFirstStart, {kTerminalArg}}).status, 0);
  const std::string login =
      "window DLG_PASSWORD\n"
      "  set 11 \"admin\"\n"
      "  set 13 \"secreto2\"\n"
      "  press \"Ingresar\"\n"
      "  set 13 \"secreto1\"\n"
      "  press \"Ingresar\"\n"
      "window MSGALERT\n"
      "  see \"Password incorrecto !\"\n"
      "  keys \"{Enter}\"\n";
  auto r = app_test::run_zq(folder, {login + kEnterAndLeave, {kTerminalArg}});
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_NE(r.transcript.find("\"DLG_PASSWORD\" title \"" + u8("Torvinella Vandremoor - Ingreso de Usuario") +
                              "\"\n  text 10 say \"Usuario:\"\n  value 11 get \"ADMIN"),
            std::string::npos)
      << r.transcript;
  EXPECT_EQ(app_test::registry_rows(folder), std::vector<std::string>{"ABCDEFGH.001|N"});
}

TEST(Session, ThreeWrongPasswordsEndTheProgramBeforeTheMainWindow) {
  ProgramCopy folder;
  ASSERT_EQ(app_test::run_zq(folder, {kFirstStart, {kTerminalArg}}).status, 0);
  std::string scenario = "window DLG_PASSWORD\n  set 11 \"admin\"\n";
  for (const char* wrong : {"uno1234", "dos1234", "tres123"})
    scenario += std::string("  set 13 \"") + wrong + "\"\n  press \"Ingresar\"\n";
  scenario += "window MSGALERT\n  keys \"{Enter}\"\nwindow MSGALERT\n  keys \"{Enter}\"\n";
  // The user is told why the program ends.
  scenario += u8("window MSGSTOP\n  see \"La contraseña fue rechazada tres veces.\"\n"
                 "  see \"El programa terminará su ejecución.\"\n  keys \"{Enter}\"\n");
  auto r = app_test::run_zq(folder, {scenario, {kTerminalArg}});
  EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
  EXPECT_EQ(r.transcript.find("\"MAIN\""), std::string::npos) << r.transcript;
}

}  // namespace
