// The main window: the menu from the menu table gated by the user's rights,
// options started from it, the administration routines' own checks, the
// closing question and a picture of an owner-drawn menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "shell/login.h"
#include "shell/main_window.h"
#include "shell/main_window_support.h"
#include "shell/menu_table.h"
#include "shell/password.h"
#include "shell/rights.h"
#include "shell/pos_supervisors.h"
#include "shell/users.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using shell_test::MainWindowFolder;

xb::Value prior_with(const std::string& field, const std::string& rights) {
  return shell::rights_value({{"NOMBRE", "ANA"}, {field, rights}});
}

TEST(Rights, TheDigitAtTheItemsPlaceDecides) {
  const xb::Value p = prior_with("V03", "111111011111111111111111 ");
  struct Case {
    const char* n_vec;
    int place;
    int want;
  } cases[] = {
      {"V03", 7, 0},  // "0": disabled
      {"V03", 6, 1},  // "1"
      {"V03", 25, 1}, // blank: allowed
      {"", 7, 1},     // no rights field: always enabled
      {"V09", 1, 0},  // a field the record lacks: denied
      {"V03", 0, 0},  // no place
  };
  for (const Case& c : cases) EXPECT_EQ(shell::right_digit(p, c.n_vec, c.place), c.want) << c.n_vec << c.place;
  // Nobody logged in: nothing gated is allowed, not even with a "1".
  EXPECT_EQ(shell::right_digit(xb::Value::str("1"), "V03", 6), 0);
}

// The options check their own rights when they run (ui/option_rights.h):
// each holds the place and the text of the menu item whose action calls it.
TEST(MenuTable, TheOptionsCheckTheRightsOfTheirMenuItems) {
  MainWindowFolder folder;
  const auto rows = shell::read_menu_rows("zqMenu.ini");
  for (const ui::OptionRight& o : ui::option_rights()) {
    // An option is its routine's call, or the public its action sets
    // before calling a routine shared with another option (TRANSINV).
    const std::string call = std::string(o.routine) + "(", set = std::string(o.routine) + " :=";
    const auto item = std::find_if(rows.begin(), rows.end(), [&](const shell::MenuRow& r) {
      size_t at = r.action.find(call);
      if (at == std::string::npos) at = r.action.find(set);
      return r.type == '1' && at != std::string::npos && (at == 0 || !std::isalnum(static_cast<unsigned char>(r.action[at - 1])));
    });
    ASSERT_NE(item, rows.end()) << o.routine << " has no menu item";
    EXPECT_EQ(item->n_vec, o.right.field) << o.routine;
    EXPECT_EQ(std::atoi(item->num_men.c_str()), o.right.place) << o.routine;
    std::string text = item->text;
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    EXPECT_EQ(text, o.title) << o.routine;
  }
}

TEST(MenuTable, EveryItemHasAFixedRightAndTheAdministrationRoutinesAgree) {
  MainWindowFolder folder;
  const auto rows = shell::read_menu_rows("zqMenu.ini");
  int depth = 0;
  std::set<std::string> places;
  for (const auto& r : rows) {
    if (r.type == '0') ++depth;
    if (r.type == '3') --depth;
    ASSERT_GE(depth, 0) << r.position;
    if (r.type != '1') continue;
    EXPECT_FALSE(r.action.empty()) << r.text;
    if (r.n_vec.empty()) continue;
    EXPECT_TRUE(places.insert(r.n_vec + "/" + r.num_men).second) << "repeated right of " << r.text;
    if (r.action == "USUARIOS()") {
      EXPECT_EQ(r.n_vec, shell::kUsersAdminRight.field);
      EXPECT_EQ(std::atoi(r.num_men.c_str()), shell::kUsersAdminRight.place);
    }
    if (r.action == "ADMONUSERS()") {
      EXPECT_EQ(r.n_vec, shell::kTerminalsAdminRight.field);
      EXPECT_EQ(std::atoi(r.num_men.c_str()), shell::kTerminalsAdminRight.place);
    }
    if (r.action == "BROWSUPPOS()") {
      EXPECT_EQ(r.n_vec, shell::kPosSupervisorsRight.field);
      EXPECT_EQ(std::atoi(r.num_men.c_str()), shell::kPosSupervisorsRight.place);
    }
  }
  EXPECT_EQ(depth, 0);
  // The users dialog's views find the items of their columns.
  shell::UserRecord ana = shell::new_user("ANA");
  ana.rights[41][1] = '0';
  const auto lists = shell::rights_rows(shell::menu_entries(rows), &ana, 1, 3);
  ASSERT_EQ(lists[0].size(), 3u);
  EXPECT_EQ(lists[0][0].text, "Usuarios del sistema");
  EXPECT_EQ(lists[0][2].text, "Supervisores P.O.S.");
  EXPECT_EQ(lists[0][0].mark, "Si");
  EXPECT_EQ(lists[0][1].mark, "No");
  shell::toggle_right(ana, lists[0][1]);
  EXPECT_EQ(ana.rights[41][1], '1');
  EXPECT_TRUE(shell::rights_rows(shell::menu_entries(rows), nullptr, 1, 3)[0].empty());
}

TEST(AdministrationRoutines, RefuseAUserWithoutTheRight) {
  MainWindowFolder folder;
  shell::UserRecord luis = shell::new_user("LUIS");
  luis.rights[41] = std::string(25, '0');
  luis.rights[40] = std::string(25, '0');
  shell::log_in(luis);
  kit::ScriptedUser u;
  for (int i = 0; i < 3; ++i)
    u.on("MSGSTOP").see("Usted no tiene autorización para esta opción.").press("Aceptar");
  for (const char* name : {"USUARIOS", "ADMONUSERS", "ZQINI53"}) xb::call_function(name);
  EXPECT_TRUE(u.done()) << u.report();
}

// A whole session: log in, the menu as the rights say, an option started
// from the menu, a refused option, the closing question answered No, then Si.
TEST(MainWindow, SessionFromLoginToTheClosingQuestion) {
  MainWindowFolder folder;
  shell::UserRecord ana = shell::new_user("ANA");
  ana.rights[41][1] = '0';  // no terminal control
  folder.users({{ana, "secreto-ana"}});
  kit::ScriptedUser u;
  u.on("DLG_PASSWORD").set(11, "ANA").set(13, "secreto-ana").press("Ingresar");
  shell::ZQPAS();

  std::map<std::string, bool> enabled;
  u.on("MAIN")
      .call([&](kit::WindowView&) {
        for (auto& it : shell::built_items()) enabled[it.text] = it.item.enabled();
      })
      .see("Seleccione su opción")
      .menu("Seguridad/Usuario actual")
      .menu("Seguridad/Usuarios del sistema")
      .menu("Empresa/Salir")
      .menu("Empresa/Salir");
  u.on("DLG_USUAACTUAL").see("Usuario: ANA").press("OK");
  u.on("DLG_USUARIOS").see("ANA").press("Salir");
  u.on("ALERT").see("¿Desea terminar su sesión?").see("Seleccione su opción").press("No");
  u.on("ALERT").see("¿Desea terminar su sesión?").press("Sí");
  shell::INICIAL();
  EXPECT_TRUE(u.done()) << u.report();
  EXPECT_TRUE(enabled["Control de &Terminales"] == false);
  EXPECT_TRUE(enabled["&Usuarios del sistema"]);
  EXPECT_TRUE(enabled["&Salir"]);
  EXPECT_EQ(shell::main_window(), nullptr);
  // AELMENU carries the users dialog's codes.
  const auto entries = shell::published_menu_entries();
  auto it = std::find_if(entries.begin(), entries.end(),
                         [](const shell::MenuEntry& e) { return e.text == "Control de Terminales"; });
  ASSERT_NE(it, entries.end());
  EXPECT_EQ(it->code, "0401T02");
  EXPECT_EQ(it->n_vec, "V42");
}

TEST(MainWindow, TheUsersAdministrationSavesAChangedRight) {
  MainWindowFolder folder;
  folder.users({{shell::new_user("ANA"), "secreto-ana"}, {shell::new_user("LUIS"), "secreto-luis"}});
  shell::log_in(shell::load_users("Saclaves.org")[0]);
  kit::ScriptedUser u;
  u.on("DLG_USUARIOS")
      .set(150, "2")    // LUIS
      .set(101, "3")    // the security view
      .set(151, "2")    // "Control de Terminales"
      .focus(151)
      .keys("{Enter}")
      .press("Salir");
  u.on("ALERT").see("Ha efectuado modificaciones al Sistema de Seguridad de Usuarios.").press("Grabar");
  shell::USUARIOS();
  EXPECT_TRUE(u.done()) << u.report();
  const auto users = shell::load_users("Saclaves.org");
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[1].name, "LUIS");
  EXPECT_EQ(users[1].rights[41].substr(0, 3), "101");
  EXPECT_EQ(users[0].rights[41].substr(0, 3), "111");
  EXPECT_TRUE(shell::verify_password(users[1].hash, "secreto-luis"));
}

TEST(MainWindow, PictureOfAnOpenOwnerDrawnMenu) {
  MainWindowFolder folder;
  shell::UserRecord ana = shell::new_user("ANA");
  ana.rights[41][1] = '0';
  shell::log_in(ana);
  const std::string png = std::string(ZQ_BINARY_DIR) + "/main_window_menu.png";
  std::remove(png.c_str());
  bool opened = false;
  kit::ScriptedUser u;
  u.on("MAIN")
      .call([&](kit::WindowView&) {
        shell::TEXTOSAYBAR("Comercializadora Ñandú & Cía", "Período 05 - Mayo");
        opened = shell::main_window()->open_menu("Seguridad");
      })
      .png(png)
      .call([](kit::WindowView&) { shell::main_window()->close(); });
  shell::INICIAL();
  EXPECT_TRUE(u.done()) << u.report();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(std::filesystem::exists(png));
}

TEST(MainWindow, SayBarTextDoublesAmpersandsAndCentres) {
  const std::string t = shell::say_bar_text("A&B", "05");
  const size_t nl = t.find('\n');
  ASSERT_NE(nl, std::string::npos);
  EXPECT_EQ(nl, 45u);
  EXPECT_EQ(t.substr(0, nl).find("A&&B"), 20u);
  EXPECT_EQ(t.size() - nl - 1, 90u);
  EXPECT_NE(t.find("[ 05 ]"), std::string::npos);
}

}  // namespace

namespace {

TEST(MainWindow, TerminalControlSwitchesATerminalsState) {
  MainWindowFolder folder;
  std::filesystem::create_directories("EMPRESA1");
  dbf::Table::create("EMPRESA1/ZQusers.dbf", {{"TERMINAL", 'C', 12, 0, 0}, {"ACTIVO", 'C', 1, 0, 0}});
  {
    dbf::WorkAreas areas;
    dbf::WorkArea& wa = areas.open("EMPRESA1/ZQusers.dbf", "USR", {false, false, false});
    for (const char* t : {"0CAJA1000001", "0CAJA2000002"}) {
      ASSERT_TRUE(wa.append_blank());
      wa.put(0, xb::Value::str(t));
      wa.put(1, xb::Value::str("S"));
      wa.commit();
    }
  }
  xb::declare_public("G_CAMINO", xb::Value::str("EMPRESA1\\"), true);
  xb::declare_public("ZQUSERS", xb::Value::str(""), true);
  shell::log_in(shell::new_user("ANA"));
  kit::ScriptedUser u;
  u.on("DLG_TERMINALES").see("Doble Click o ENTER").set(101, "2").focus(101).keys("{Enter}").press("Salir");
  shell::ADMONUSERS();
  EXPECT_TRUE(u.done()) << u.report();
  dbf::WorkAreas areas;
  dbf::WorkArea& wa = areas.open("EMPRESA1/ZQusers.dbf", "USR", {false, true, true});
  wa.go_top();
  EXPECT_EQ(wa.get(1).s(), "S");
  wa.skip(1);
  EXPECT_EQ(wa.get(1).s(), "N");
  xb::declare_public("G_CAMINO", xb::Value::str(""), true);
}

}  // namespace

namespace {

TEST(MainWindow, UnlockingTheMenuKeepsItemsWithoutRightDisabled) {
  MainWindowFolder folder;
  shell::UserRecord ana = shell::new_user("ANA");
  ana.rights[41][1] = '0';
  shell::log_in(ana);
  std::map<std::string, bool> after;
  bool menu_step_refused = false;
  kit::ScriptedUser u;
  u.on("MAIN")
      .call([&](kit::WindowView&) {
        xb::call_function("BLOQUEAMENU", {xb::Value::logical(true)});
        xb::call_function("BLOQUEAMENU", {xb::Value::logical(false)});
        for (auto& it : shell::built_items()) after[it.text] = it.item.enabled();
      })
      .call([&](kit::WindowView& w) {
        std::string error;
        menu_step_refused = !w.choose_menu("Seguridad/Control de Terminales", error);
        shell::main_window()->close();
      });
  shell::INICIAL();
  EXPECT_TRUE(u.done()) << u.report();
  EXPECT_FALSE(after["Control de &Terminales"]);
  EXPECT_TRUE(after["&Usuarios del sistema"]);
  EXPECT_TRUE(menu_step_refused);
}

}  // namespace
