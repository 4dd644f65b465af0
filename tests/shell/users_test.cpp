// The users administration through the scripted user: its last
// administrator, the form that saves at once and picks the company from the
// catalogue, its hold on the users table against other processes, and the
// pictures of its dialogs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "shell/login.h"
#include "shell/main_window_support.h"
#include "shell/password.h"
#include "shell/rights.h"
#include "shell/users.h"
#include "shell/users_form.h"
#include "shell/users_session.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using shell_test::MainWindowFolder;

// Matched as a part of the refusal text, not as the whole message.
const char* const kLastAdministrator = "es el único usuario que puede administrar los usuarios del sistema.";

// The raw bytes of the file, or an empty string if it cannot be opened.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

shell::UserRecord user(const std::string& name, bool administers = true) {
  shell::UserRecord u = shell::new_user(name);
  // A '0' in the first place of entry 41 removes the users-administration right that
  // administers_users checks. Without it new_user leaves the user administering.
  if (!administers) u.rights[41][0] = '0';
  return u;
}

// The company catalogue with these {name, folder} rows.
void write_catalogue(const std::vector<std::pair<std::string, std::string>>& rows) {
  dbf::Table::create("ZQCTL.ORG", {{"EMPRESA", 'C', 45, 0, 0}, {"CAMINO", 'C', 30, 0, 0}});
  dbf::WorkAreas areas;
  dbf::WorkArea& wa = areas.open("ZQCTL.ORG", "CONTROL", {false, false, false});
  for (const auto& [name, folder] : rows) {
    ASSERT_TRUE(wa.append_blank());
    wa.put(0, xb::Value::str(name));
    wa.put(1, xb::Value::str(folder));
    // Each row is committed as it is written.
    wa.commit();
  }
}

// What another process gets when it opens the users table to write in it,
// as a terminal would: true when the table was refused to it.
bool another_process_is_refused() {
  // The open runs in a forked process, as another terminal would do it. Exit 0 means refused with
  // a sharing violation, 1 means opened, and 2 means any other failure. _exit skips the test
  // framework's exit handlers in the child.
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 1;
    try {
      dbf::Table::open("Saclaves.org", true, false);
    } catch (const dbf::DbfError& e) {
      code = e.os_code() == dbf::kSharingViolation ? 0 : 2;
    } catch (...) {
      code = 2;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Names are kept and compared trimmed and upper case, accents and ñ
// included, so "peña" at the login finds the user the form saved as PEÑA.
TEST(UsersTable, NamesCompareTrimmedAndUpperCasedWithTheirAccents) {
  // new_user stores the names trimmed and upper-cased.
  const std::vector<shell::UserRecord> users = {shell::new_user("peña"), shell::new_user(" José ")};
  struct Case {
    const char* typed;
    int found;
  } cases[] = {{"PEÑA", 0}, {"  peña", 0}, {"JOSÉ", 1}, {"josé ", 1}, {"jose", -1}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(shell::find_user(users, c.typed), c.found) << c.typed;
  EXPECT_EQ(users[0].name, "PEÑA");
}

TEST(UsersAdministration, TheLastUserWhoAdministersUsersKeepsTheRight) {
  enum Action { kBaja, kRemoveRight };
  struct Case {
    const char* what;
    bool luis_administers;
    int row;  // 1 ANA, 2 LUIS
    Action action;
    bool refused;
  } cases[] = {
      {"baja del único administrador", false, 1, kBaja, true},
      {"quitar el permiso al único administrador", false, 1, kRemoveRight, true},
      {"baja de quien no administra", false, 2, kBaja, false},
      {"baja de un administrador cuando hay otro", true, 1, kBaja, false},
      {"quitar el permiso cuando hay otro administrador", true, 1, kRemoveRight, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MainWindowFolder folder;
    folder.users({{user("ANA"), "secreto-ana"}, {user("LUIS", c.luis_administers), "secreto-luis"}});
    shell::log_in(user("ANA"));
    kit::ScriptedUser u;
    // Grid 150 picks the user by row.
    kit::Expectation& form = u.on("DLG_USUARIOS").set(150, std::to_string(c.row));
    if (c.action == kBaja) form.press("Baja");
    else form.set(101, "3").set(151, "1").focus(151).keys("{Enter}");  // "Usuarios del sistema"
    form.press("Salir");
    // A refusal shows one MSGSTOP and changes nothing. Otherwise a removal is first confirmed, and
    // leaving asks whether to save, answered Grabar.
    if (c.refused) {
      u.on("MSGSTOP").see(kLastAdministrator).press("Aceptar");
    } else {
      if (c.action == kBaja) u.on("ALERT").see("Seguro desea dar de baja").press("Si");
      u.on("ALERT").see("reiniciar su programa Torvinella Vandremoor.").press("Grabar");
    }
    shell::USUARIOS();
    EXPECT_TRUE(u.done()) << u.report();
    const auto users = shell::load_users("Saclaves.org");
    // Whatever the case, some user still administers users afterwards.
    EXPECT_TRUE(std::any_of(users.begin(), users.end(), shell::administers_users));
    const int i = shell::find_user(users, c.row == 1 ? "ANA" : "LUIS");
    if (c.refused) {
      ASSERT_EQ(users.size(), 2u);
      EXPECT_TRUE(shell::administers_users(users[static_cast<size_t>(i)]));
    } else if (c.action == kBaja) {
      EXPECT_EQ(users.size(), 1u);
      EXPECT_LT(i, 0);
    } else {
      ASSERT_GE(i, 0);
      EXPECT_FALSE(shell::administers_users(users[static_cast<size_t>(i)]));
    }
  }
  // A blank place allows, as in the menu; nobody before: nothing to lose.
  shell::UserRecord blank = user("ANA");
  blank.rights[41][0] = ' ';
  EXPECT_TRUE(shell::administers_users(blank));
  EXPECT_FALSE(shell::leaves_no_users_administrator({user("LUIS", false)}, {}));
}

// The session answers without a dialog: refusals come back as the text to
// show and change nothing; what it accepts stays pending until saved whole.
TEST(UsersAdministration, TheSessionAnswersWithTheRefusalAndKeepsChangesPendingUntilSaved) {
  MainWindowFolder folder;
  folder.users({{user("ANA"), "secreto-ana"}, {user("LUIS", false), "secreto-luis"}});
  {  // the session holds the table: it is read once the session is gone
    shell::UsersSession session(shell::UsersTableHold::take("Saclaves.org"), {});
    const shell::RightRow administer{"Usuarios del sistema", "V42", 1, ""};
    // Row 1 is the only administrator, so both its removal and the loss of its right are refused
    // with the text, and nothing becomes pending.
    EXPECT_NE(session.toggle(1, administer).find(kLastAdministrator), std::string::npos);
    EXPECT_NE(session.removal_refusal(1).find(kLastAdministrator), std::string::npos);
    EXPECT_FALSE(session.has_pending());
    EXPECT_EQ(session.removal_refusal(2), "");
    // Granting row 2 the right is accepted, which then frees row 1 to go.
    EXPECT_EQ(session.toggle(2, administer), "");  // LUIS may now administer too
    EXPECT_EQ(session.removal_refusal(1), "");      // so ANA may go
    session.remove(1);
    // With one user left, removing that user is refused with its own text.
    EXPECT_EQ(session.removal_refusal(1), "No puede dar de baja al único usuario del sistema.");
    ASSERT_TRUE(session.has_pending());
    // An empty answer means the save worked, and it clears what was pending.
    EXPECT_EQ(session.save_pending(), "");
    EXPECT_FALSE(session.has_pending());
  }
  const auto users = shell::load_users("Saclaves.org");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].name, "LUIS");
  EXPECT_TRUE(shell::administers_users(users[0]));
}

TEST(UsersAdministration, GrabarSavesTheUserAtOnceAndLeavingDropsOnlyWhatWasNotSaved) {
  MainWindowFolder folder;
  write_catalogue({{"EMPRESA UNO", "EMPRESA1\\"}, {"EMPRESA DOS", "EMPRESA2\\"}});
  folder.users({{user("ANA"), "secreto-ana"}, {user("LUIS"), "secreto-luis"}});
  shell::log_in(user("ANA"));
  std::string on_disk;
  kit::ScriptedUser u;
  // The change on grid 151 stays pending. Nuevo opens the user form, whose Grabar writes at once,
  // so the snapshot taken right after already holds the new user.
  u.on("DLG_USUARIOS")
      .set(150, "2")  // LUIS loses "Control de Terminales": not saved yet
      .set(101, "3")
      .set(151, "2")
      .focus(151)
      .keys("{Enter}")
      .press("Nuevo")
      .call([&](kit::WindowView&) { on_disk = file_bytes("Saclaves.org"); })
      .see("PEDRO")
      .press("Salir");
  // The company is picked by its catalogue label.
  u.on("DLG_DATOSUSUARIO")
      .set(11, "pedro")
      .set(13, "clave-pedro")
      .set(15, "clave-pedro")
      .set(17, "EMPRESA DOS")
      .press("Grabar");
  // Cancelar on the question about unsaved changes drops the pending right change.
  u.on("ALERT").see("Ha efectuado modificaciones al Sistema de Seguridad de Usuarios.").press("Cancelar");
  shell::USUARIOS();
  EXPECT_TRUE(u.done()) << u.report();
  // In the table before the window closed, the password only as a hash.
  EXPECT_NE(on_disk.find("PEDRO"), std::string::npos);
  EXPECT_EQ(on_disk.find("clave-pedro"), std::string::npos);
  const auto users = shell::load_users("Saclaves.org");
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[2].name, "PEDRO");
  EXPECT_EQ(users[2].camino, "EMPRESA2\\");
  EXPECT_TRUE(shell::verify_password(users[2].hash, "clave-pedro"));
  // The new user gets all 25 places of the first rights entry.
  EXPECT_EQ(users[2].rights[0], std::string(25, '1'));
  // The right changed and then left with "Cancelar" was dropped.
  EXPECT_EQ(users[1].rights[41].substr(0, 2), "11");
  // The work copy is removed when the administration closes.
  EXPECT_FALSE(std::filesystem::exists(shell::users_work_copy("Saclaves.org")));
}

TEST(UsersAdministration, TheCompanyIsChosenFromTheCatalogue) {
  MainWindowFolder folder;
  write_catalogue({{"EMPRESA UNO", "EMPRESA1\\"}, {"EMPRESA DOS", "EMPRESA2\\"}});
  struct Case {
    const char* camino;
    std::vector<std::string> labels;
  } cases[] = {
      {"", {"Todas las empresas", "EMPRESA UNO", "EMPRESA DOS"}},
      {"empresa2\\", {"Todas las empresas", "EMPRESA UNO", "EMPRESA DOS"}},
      // A folder the catalogue lost stays the user's until someone changes it.
      {"VIEJA\\", {"Todas las empresas", "EMPRESA UNO", "EMPRESA DOS", "VIEJA\\ (no está en el catálogo)"}},
  };
  for (const Case& c : cases) {
    // The first choice always has an empty folder. Folders match the catalogue ignoring case, and
    // a folder missing from it is added as a last, marked choice.
    const auto choices = shell::company_choices(c.camino);
    std::vector<std::string> labels;
    for (const auto& ch : choices) labels.push_back(ch.label);
    EXPECT_EQ(labels, c.labels) << c.camino;
    EXPECT_EQ(choices.front().camino, "");
    EXPECT_EQ(choices[2].camino, "EMPRESA2\\");
  }
  // Modifying a user changes the company without typing a folder, and keeps
  // the password when none is typed.
  folder.users({{user("ANA"), "secreto-ana"}});
  shell::log_in(user("ANA"));
  kit::ScriptedUser u;
  u.on("DLG_USUARIOS").press("Modificar").press("Salir");
  // "2" picks the second item, EMPRESA UNO, whose folder is EMPRESA1\.
  u.on("DLG_DATOSUSUARIO").see("Todas las empresas").set(17, "2").press("Grabar");
  shell::USUARIOS();
  EXPECT_TRUE(u.done()) << u.report();
  const auto users = shell::load_users("Saclaves.org");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].camino, "EMPRESA1\\");
  EXPECT_TRUE(shell::verify_password(users[0].hash, "secreto-ana"));
}

TEST(UsersAdministration, HoldsTheUsersTableAgainstOtherProcessesThroughEverySave) {
  MainWindowFolder folder;
  folder.users({{user("ANA"), "secreto-ana"}});
  shell::log_in(user("ANA"));
  bool refused_before = false, refused_after_save = false;
  kit::ScriptedUser u;
  u.on("DLG_USUARIOS")
      .call([&](kit::WindowView&) { refused_before = another_process_is_refused(); })
      .press("Nuevo")
      .call([&](kit::WindowView&) { refused_after_save = another_process_is_refused(); })
      .press("Salir");  // nothing left unsaved: no question
  u.on("DLG_DATOSUSUARIO").set(11, "PEDRO").set(13, "clave-pedro").set(15, "clave-pedro").press("Grabar");
  shell::USUARIOS();
  EXPECT_TRUE(u.done()) << u.report();
  EXPECT_TRUE(refused_before);
  EXPECT_TRUE(refused_after_save);
  EXPECT_FALSE(another_process_is_refused());
  EXPECT_EQ(shell::load_users("Saclaves.org").size(), 2u);
  // The work copy is this process's own.
  EXPECT_EQ(std::filesystem::path(shell::users_work_copy("Saclaves.org")).filename().string(),
            "BuffPsw" + std::to_string(::getpid()) + ".dbf");
}

TEST(UsersAdministration, RefusesWhileAnotherProcessHasTheTableOpen) {
  MainWindowFolder folder;
  folder.users({{user("ANA"), "secreto-ana"}});
  shell::log_in(user("ANA"));
  // ready tells the parent that the child holds the table. release keeps the child holding it
  // until the parent closes its write end, which ends the child's read.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(release[1]);
    auto t = dbf::Table::open("Saclaves.org", true, true);
    char c = 1;
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    (void)!::read(release[0], &c, 1);  // until the parent is done
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  kit::ScriptedUser u;
  // USUARIOS refuses with one MSGSTOP instead of opening the form.
  u.on("MSGSTOP").see("La tabla de usuarios está en uso en otra terminal.").press("Aceptar");
  shell::USUARIOS();
  EXPECT_TRUE(u.done()) << u.report();
  ::close(release[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  for (int fd : {ready[0], ready[1], release[0]}) ::close(fd);
}

TEST(UsersAdministration, TheModulesViewListsTheChosenAreasOptions) {
  MainWindowFolder folder;
  folder.users({{user("ANA"), "secreto-ana"}});
  shell::log_in(user("ANA"));
  auto entry = [](const char* text, const char* code, const char* n_vec) {
    return xb::Value::array({xb::Value::str(text), xb::Value::str(code), xb::Value::str(n_vec)});
  };
  // Each menu entry is {text, code, entry number}. The modules view lists the entries of the
  // chosen area.
  xb::declare_public("AELMENU",
                     xb::Value::array({entry("Facturas de venta", "0201T10", "V01"),
                                       entry("Cartera por edades", "0202I03", "V05"),
                                       entry("Usuarios del sistema", "0401T01", "V42")}),
                     true);
  // Both flags start opposite to the expected results, so a call that never runs fails the test.
  bool area_enabled_in_modules = false, area_enabled_elsewhere = true;
  // False when control 110 is absent.
  auto area_enabled = [](kit::WindowView& w) {
    for (const auto& c : w.controls())
      if (c.id == 110) return c.enabled;
    return false;
  };
  kit::ScriptedUser u;
  // Setting 110 to another area lists that area's options in grid 152. Switching 101 to "3"
  // disables the area choice.
  u.on("DLG_USUARIOS")
      .see("Ventas-Compras")
      .set(151, "1")
      .see("Facturas de venta | Si")
      .set(110, "Deudores")
      .set(152, "1")
      .see("Cartera por edades | Si")
      .call([&](kit::WindowView& w) { area_enabled_in_modules = area_enabled(w); })
      .set(101, "3")
      .call([&](kit::WindowView& w) { area_enabled_elsewhere = area_enabled(w); })
      .press("Salir");
  shell::USUARIOS();
  EXPECT_TRUE(u.done()) << u.report();
  EXPECT_TRUE(area_enabled_in_modules);
  EXPECT_FALSE(area_enabled_elsewhere);
  // Empties AELMENU again for the tests that follow.
  xb::declare_public("AELMENU", xb::Value::array(std::vector<xb::Value>{}), true);
}

// Each dialog of the users' administration drawn from its template, with
// its grids headed; the pictures land in the build folder for a look.
TEST(UsersAdministration, DialogsAreDrawnFromTheirTemplatesWithHeadedGrids) {
  MainWindowFolder folder;
  const std::filesystem::path program = std::filesystem::path(ZQ_BINARY_DIR) / "program";
  // The dialogs are built from the templates copied from the build's program folder.
  for (const char* dlg : {"DLG_USUARIOS", "DLG_DATOSUSUARIO", "DLG_TERMINALES", "DLG_USUAACTUAL"})
    std::filesystem::copy_file(program / (std::string(dlg) + ".dlg"), folder.path() / (std::string(dlg) + ".dlg"));
  write_catalogue({{"EMPRESA DE PRUEBA", "PRUEBA\\"}});
  std::filesystem::create_directories("PRUEBA");
  // A terminals table under G_CAMINO with one active row gives the terminals dialog something to
  // list.
  dbf::Table::create("PRUEBA/ZQusers.dbf", {{"TERMINAL", 'C', 12, 0, 0}, {"ACTIVO", 'C', 1, 0, 0}});
  {
    dbf::WorkAreas areas;
    dbf::WorkArea& wa = areas.open("PRUEBA/ZQusers.dbf", "USR", {false, false, false});
    ASSERT_TRUE(wa.append_blank());
    wa.put(0, xb::Value::str("ABCDEFGH.001"));
    wa.put(1, xb::Value::str("S"));
    wa.commit();
  }
  xb::declare_public("G_CAMINO", xb::Value::str("PRUEBA\\"), true);
  xb::declare_public("ZQUSERS", xb::Value::str(""), true);
  folder.users({{user("ADMINISTRADOR"), "secreto-ana"}, {user("CONTABILIDAD", false), "secreto-luis"}});
  shell::log_in(user("ADMINISTRADOR"));
  const auto dir = std::filesystem::path(ZQ_BINARY_DIR) / "users_png";
  std::filesystem::create_directories(dir);
  std::map<int, std::string> headings;
  auto keep_headings = [&](kit::WindowView& w) {
    for (const auto& c : w.controls())
      if (c.kind == "grid") headings[c.id] = c.text;
  };
  kit::ScriptedUser u;
  u.on("DLG_USUARIOS")
      .set(101, "3")
      .call(keep_headings)
      .check_layout()
      .png((dir / "usuarios.png").string())
      .press("Modificar")
      .press("Salir");
  u.on("DLG_DATOSUSUARIO").check_layout().png((dir / "datos_usuario.png").string()).press("Cancelar");
  u.on("DLG_TERMINALES").call(keep_headings).check_layout().png((dir / "terminales.png").string()).press("Salir");
  u.on("DLG_USUAACTUAL")
      .see("Usuario: ADMINISTRADOR")
      .check_layout()
      .png((dir / "usuario_actual.png").string())
      .press("OK");
  shell::USUARIOS();
  // These two calls bring up the terminals and current-user dialogs the script expects.
  xb::call_function("ADMONUSERS");
  xb::call_function("USUAACTUAL");
  EXPECT_TRUE(u.done()) << u.report();
  EXPECT_EQ(headings[150], "Usuario|Path");
  for (int id : {151, 152, 153}) EXPECT_EQ(headings[id], "Actividad|Perm") << id;
  EXPECT_EQ(headings[101], "Terminal|Activo");
  // Resets G_CAMINO for the tests that follow.
  xb::declare_public("G_CAMINO", xb::Value::str(""), true);
}

}  // namespace
