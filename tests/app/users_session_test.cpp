// The users administration in the real program: the administrator adds a
// user for the sample company from the menu, takes the right to administer
// users from the new user, cannot take it from himself nor give himself
// "Baja" as the last one who holds it, and saves; a later start logs the new
// user in and enters the company.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zq_run.h"
#include "dbf/table.h"

namespace {

using app_test::kCreateAdmin;
using app_test::kEnterPrueba;
using app_test::kTerminalArg;
using app_test::ProgramCopy;
using app_test::u8;

const std::string kLeave = u8(app_test::kAnswerClosingQuestion);

// The users table read with the engine: "NOMBRE|CAMINO|first place of V42".
std::vector<std::string> users_rows(const ProgramCopy& folder) {
  auto t = dbf::Table::open(folder.file("Saclaves.org").string(), true, true);
  std::vector<std::string> rows;
  std::string image;
  auto text = [&](const char* field) {
    const int i = t->header().field_index(field);
    std::string s = dbf::decode_field(t->fields()[static_cast<size_t>(i)], image.data(), nullptr).s();
    return s.substr(0, s.find_last_not_of(' ') + 1);
  };
  for (uint32_t r = 1, n = t->refresh_count(); r <= n; ++r) {
    if (!t->read_record(r, image) || image[0] == '*') continue;
    rows.push_back(text("NOMBRE") + "|" + text("CAMINO") + "|" + text("V42").substr(0, 1));
  }
  return rows;
}

TEST(UsersSession, TheAdministratorAddsAUserAndStaysTheLastAdministrator) {
  ProgramCopy folder;
  const std::string refused = u8(
      "window MSGSTOP\n"
      "  see \"es el único usuario que puede administrar los usuarios del sistema.\"\n"
      "  keys \"{Enter}\"\n");
  const std::string first = kCreateAdmin +
      kEnterPrueba +
      "window MAIN\n"
      "  menu \"Seguridad/Usuarios del sistema\"\n" +
      u8("  press \"Cerrar la aplicación\"\n") +
      "window DLG_USUARIOS\n"
      "  check-layout\n"
      "  see \"ADMIN\"\n"
      "  press \"Nuevo\"\n"
      "  set 150 \"PEDRO\"\n"
      "  set 101 3\n"
      "  set 151 1\n"
      "  focus 151\n"
      "  keys \"{Enter}\"\n"  // PEDRO may no longer administer users
      "  set 150 \"ADMIN\"\n"
      "  set 151 1\n"
      "  focus 151\n"
      "  keys \"{Enter}\"\n"  // refused: ADMIN is the last one who may
      "  press \"Baja\"\n"    // refused too
      "  press \"Salir\"\n"
      "window DLG_DATOSUSUARIO\n"
      "  check-layout\n"
      "  set 11 \"pedro\"\n  set 13 \"secreto2\"\n  set 15 \"secreto2\"\n"
      "  set 17 \"EMPRESA DE PRUEBA\"\n"
      "  press \"Grabar\"\n" +
      refused + refused +
      "window ALERT\n"
      "  see \"reiniciar su programa Torvinella Vandremoor.\"\n"
      "  press \"Grabar\"\n" +
      kLeave;
  auto r = app_test::run_zq(folder, {first, {kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(users_rows(folder), (std::vector<std::string>{"ADMIN||1", "PEDRO|PRUEBA\\|0"}));

  // The new user logs in and enters the company the form gave him.
  const std::string later = "window DLG_PASSWORD\n  set 11 \"pedro\"\n  set 13 \"secreto2\"\n  press \"Ingresar\"\n" +
                            kEnterPrueba + "window MAIN\n  see \"EMPRESA DE PRUEBA\"\n" +
                            u8("  press \"Cerrar la aplicación\"\n") + kLeave;
  r = app_test::run_zq(folder, {later, {kTerminalArg}});
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
}

// Leaving the login without a user, as the third wrong password does, tells
// the user that the program ends before it does; the main window never shows.
TEST(UsersSession, LeavingTheLoginSaysTheProgramEnds) {
  ProgramCopy folder;
  const std::string first = kCreateAdmin +
      kEnterPrueba + "window MAIN\n" + u8("  press \"Cerrar la aplicación\"\n") + kLeave;
  ASSERT_EQ(app_test::run_zq(folder, {first, {kTerminalArg}}).status, 0);
  const std::string scenario = u8(
      "window DLG_PASSWORD\n"
      "  check-layout\n"
      "  close\n"
      "window MSGSTOP\n"
      "  see \"No ingresó ningún usuario.\"\n"
      "  see \"El programa terminará su ejecución.\"\n"
      "  keys \"{Enter}\"\n");
  auto r = app_test::run_zq(folder, {scenario, {kTerminalArg}});
  EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
  EXPECT_NE(r.transcript.find("\"MSGSTOP\""), std::string::npos) << r.transcript;
  EXPECT_EQ(r.transcript.find("\"MAIN\""), std::string::npos) << r.transcript;
}

}  // namespace
