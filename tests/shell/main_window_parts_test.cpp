// The main window's parts: the bar's pop-up menus below their buttons, the
// pieces scripts reach through OWIN, OMENUWIN, OBARWIN, OBTNBn, OSAYBAR and
// OFONTLBX, the menu's accelerators, and what a user is told about an
// option whose routine is not in this version.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "kit/layout_check.h"
#include "kit/scripted_user.h"
#include "runner/tpublic.h"
#include "shell/login.h"
#include "shell/main_window.h"
#include "shell/main_window_support.h"
#include "shell/menu_table.h"
#include "shell/missing_option.h"
#include "shell/public_state.h"
#include "shell/startup_stubs.h"
#include "shell/users.h"
#include "ui/progress.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using shell_test::MainWindowFolder;

using kit::accelerator;

// Walks the menu rows with a stack of open menus. Type 0 opens a submenu, and its own text takes a
// letter in the parent menu. Type 1 is an item. Type 3 closes the current menu. Every accelerator
// letter must be new within its menu.
TEST(MenuTable, AcceleratorsAreUniqueWithinEachMenu) {
  MainWindowFolder folder;
  struct Level {
    std::string title;
    std::map<char, std::string> taken;
  };
  // The bottom level stands for the menu bar. It is never popped, and the walk must end back at
  // it.
  std::vector<Level> open{{"(barra de menú)", {}}};
  auto take = [&](const std::string& text) {
    const char key = accelerator(text);
    // A text without an accelerator takes no letter.
    if (!key) return;
    // emplace leaves the map unchanged when the letter is already taken, so it->second names the
    // earlier text for the failure message.
    auto [it, fresh] = open.back().taken.emplace(key, text);
    EXPECT_TRUE(fresh) << "\"" << text << "\" and \"" << it->second << "\" share Alt+" << key << " in \""
                       << open.back().title << "\"";
  };
  for (const shell::MenuRow& r : shell::read_menu_rows("zqMenu.ini")) {
    if (r.type == '0') {
      take(r.text);
      open.push_back({r.text, {}});
    } else if (r.type == '1') {
      take(r.text);
    } else if (r.type == '3' && open.size() > 1) {
      open.pop_back();
    }
  }
  EXPECT_EQ(open.size(), 1u);
  // The checker itself tells a repeated letter, whatever its case.
  EXPECT_EQ(accelerator("&Seleccionar"), accelerator("&salir"));
  EXPECT_EQ(accelerator("Cambio de &Período"), 'P');
  EXPECT_EQ(accelerator("A && B"), 0);
}

TEST(MenuTable, PrinterSetUpAndVatTableAreOnTheCompanyMenu) {
  MainWindowFolder folder;
  // Indexes the rows by action; when two rows share an action, the last one wins. The pointers
  // stay valid because rows does not change afterwards.
  std::map<std::string, const shell::MenuRow*> by_action;
  const auto rows = shell::read_menu_rows("zqMenu.ini");
  for (const auto& r : rows) by_action[r.action] = &r;
  for (const char* action : {"ZQINI51()", "ZQINI54()"}) {
    ASSERT_TRUE(by_action.count(action)) << action;
    // Both actions must be in menu 01 and use the right V40.
    EXPECT_EQ(by_action[action]->men_h, "01") << action;
    EXPECT_EQ(by_action[action]->n_vec, "V40") << action;
  }
  // Rights already given keep their places.
  EXPECT_EQ(by_action["ZQINI31()"]->num_men, "01");
  EXPECT_EQ(by_action["ZQINI11()"]->num_men, "02");
}

TEST(MissingOption, TheUserReadsTheOptionAndWhereItComesFrom) {
  struct Case {
    const char* action;
    const char* routine;  // as called_routine finds it
  } calls[] = {
      {"ZQINI11()", "ZQINI11"}, {"{|| ZQCON41() }", "ZQCON41"}, {"  zqges42 ( 1 )", "ZQGES42"},
      {"", ""},                 {"MSGINFO('x') .AND. F()", "MSGINFO"}, {"X := 1", ""}, {"12()", ""},
  };
  // called_routine returns the first routine an action calls, in upper case, even inside a code
  // block, after spaces or with arguments. An empty action, an assignment or a name starting with
  // a digit gives an empty result.
  for (const Case& c : calls) EXPECT_EQ(shell::called_routine(c.action), c.routine) << c.action;

  struct Text {
    const char* option;
    const char* routine;
    const char* want;
  } texts[] = {
      {"Cambio de &Período", "ZQINI11",
       "La opción \"Cambio de Período\" todavía no está disponible en esta versión: llegará con el área de "
       "períodos."},
      {"Plan Unico de Cuentas", "ARBOLLIBAUX",
       "La opción \"Plan Unico de Cuentas\" todavía no está disponible en esta versión: llegará con el área de "
       "Contabilidad."},
      {"Calculadora", "CALCULADORA", "La opción \"Calculadora\" todavía no está disponible en esta versión."},
  };
  // An option tied to a known area names the area that will bring it; any other option gets only
  // the first sentence. The ampersand of the option text is dropped, and the routine's name never
  // appears.
  for (const Text& t : texts) {
    const std::string said = shell::unavailable_text(t.option, t.routine);
    EXPECT_EQ(said, t.want);
    EXPECT_EQ(said.find(t.routine), std::string::npos) << "the routine's name reaches the user";
  }
}

TEST(MainWindow, TheStatusBarShowsCompanyAndPeriodCompactly) {
  struct Case {
    const char* company;
    const char* period;
    const char* want;
  } cases[] = {
      {" EMPRESA DE PRUEBA", "Enero      2026 [01]", "EMPRESA DE PRUEBA   [ Enero 2026 [01] ]"},
      {"PEÑA  &  CÍA", "Saldos Iniciales 2026 [00]", "PEÑA & CÍA   [ Saldos Iniciales 2026 [00] ]"},
  };
  // The company is trimmed, runs of spaces in both texts shrink to one, and the period follows
  // three spaces inside brackets; for example "Enero      2026 [01]" becomes "Enero 2026 [01]".
  for (const Case& c : cases) EXPECT_EQ(shell::status_company_text(c.company, c.period), c.want);
}

// The period option from the menu and from the bar's pop-up, with no
// periods area in this build: the user is told so, and the pop-up opens
// right below its button.
TEST(MainWindow, ThePeriodChangeSaysItComesWithThePeriodsArea) {
  // Skipped when ZQINI11 is registered, because the option would then run instead of telling the
  // user.
  if (xb::function_exists("ZQINI11")) GTEST_SKIP() << "the periods area is in this build";
  MainWindowFolder folder;
  shell::log_in(shell::new_user("ANA"));
  kit::Rect button, popup;
  const std::string png = std::string(ZQ_BINARY_DIR) + "/main_window_period_popup.png";
  std::remove(png.c_str());
  kit::ScriptedUser u;
  // The option is chosen from the company menu and then from the bar button of the same name. The
  // rectangles of button 4 and of the shown pop-up are captured while the pop-up is open.
  u.on("MAIN")
      .menu("Empresa/Cambio de Período")
      .press("Cambio de Período")
      .call([&](kit::WindowView&) {
        button = shell::main_window()->button_rect(4);
        popup = shell::shown_bar_popup();
      })
      .png(png)
      .call([](kit::WindowView&) { shell::main_window()->close(); });
  u.on("MSGINFO").see("llegará con el área de períodos").press("Aceptar");
  shell::INICIAL();
  EXPECT_TRUE(u.done()) << u.report();
  EXPECT_GT(button.h, 0);
  // The pop-up's top-left corner must sit at the button's left edge, directly below the button's
  // bottom.
  EXPECT_EQ(popup.x, button.x);
  EXPECT_EQ(popup.y, button.y + button.h);
  EXPECT_TRUE(std::filesystem::exists(png));
}

// Script expressions on the publics the main window sets, while it runs.
TEST(MainWindow, ItsPiecesAnswerScriptsThroughTheirPublics) {
  MainWindowFolder folder;
  shell::PUBLICWIN();
  shell::UserRecord ana = shell::new_user("ANA");
  ana.rights[41][1] = '0';  // no terminal control
  shell::log_in(ana);
  std::map<std::string, std::string> seen;
  std::map<std::string, bool> flags;
  // The company menu, with its new entries, as the user opens it.
  const std::string png = std::string(ZQ_BINARY_DIR) + "/main_window_company_menu.png";
  std::remove(png.c_str());
  bool opened = false;
  kit::ScriptedUser u;
  // All the checks run inside the main window's loop, because the pieces answer only while the
  // window is open. The last call closes the window so INICIAL returns.
  u.on("MAIN")
      .call([&](kit::WindowView&) { opened = shell::main_window()->open_menu("Empresa"); })
      .png(png)
      .call([&](kit::WindowView&) {
    auto text = [](const char* e) { return xb::eval(e).s(); };
    auto logical = [](const char* e) { return xb::eval(e).l(); };
    seen["message"] = text("OWIN:cMsg");
    xb::eval("OWIN:SetMsg('Cerrando el mes')");
    seen["message after"] = shell::main_window()->message();
    seen["tooltip"] = text("OBTNB3:cToolTip");
    seen["font"] = text("OFONTLBX:cFaceName");
    // Disabling the bar turns its buttons off, and enabling the bar turns them back on. A single
    // button can also be disabled alone.
    flags["button on"] = logical("OBTNB1:lActive");
    xb::eval("OBARWIN:Disable()");
    flags["button after bar off"] = logical("OBTNB1:lActive");
    xb::eval("OBARWIN:Enable()");
    flags["button after bar on"] = logical("OBTNB1:lActive");
    xb::eval("OBTNB2:Disable()");
    flags["one button off"] = logical("OBTNB2:lActive");
    // BOTON_ON and BOTON_OFF switch both a button's state and its look. button_look reports that
    // look as colour numbers and a border width.
    xb::eval("BOTON_ON(OBTNB2)");
    flags["BOTON_ON"] = logical("OBTNB2:lActive");
    if (auto look = shell::main_window()->button_look(2))
      seen["look on"] = std::to_string(kit::to_number(look->hover_text)) + " " +
                        std::to_string(kit::to_number(look->top)) + "-" + std::to_string(kit::to_number(look->bottom)) +
                        " " + std::to_string(look->border);
    xb::eval("BOTON_OFF(OBTNB2)");
    flags["BOTON_OFF"] = logical("OBTNB2:lActive");
    if (auto look = shell::main_window()->button_look(2))
      seen["look off"] = std::to_string(kit::to_number(look->background)) + " " + std::to_string(look->border);
    xb::eval("OSAYBAR:SetText('EMPRESA NUEVA')");
    seen["bar"] = text("OSAYBAR:cCaption");
    // Disabling and then enabling the whole menu must leave the item denied by ANA's rights still
    // disabled.
    xb::eval("OMENUWIN:Disable()");
    xb::eval("OMENUWIN:Enable()");
    for (auto& it : shell::built_items()) flags["item " + it.text] = it.item.enabled();
    // The code block set on OWIN:bMouseWheel receives the delta that USETHEWHEEL gets as its
    // second argument, -120 here. The block is cleared afterwards so it is not left set.
    xb::eval("OWIN:bMouseWheel := {|nKeys, nDelta| WHEELSEEN := nDelta}");
    xb::Args turn{xb::Value::integer(0), xb::Value::integer(-120), xb::Value::integer(5), xb::Value::integer(6)};
    shell::USETHEWHEEL(turn);
    seen["wheel"] = std::to_string(static_cast<int>(xb::get_var("WHEELSEEN").n()));
    xb::eval("OWIN:bMouseWheel := NIL");
    shell::main_window()->close();
  });
  // WHEELSEEN is declared before the window runs, so the wheel block has a public to assign.
  xb::declare_public("WHEELSEEN", xb::Value::num(0), true);
  shell::INICIAL();
  EXPECT_TRUE(u.done()) << u.report();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_EQ(seen["message"], "Seleccione su opción");
  EXPECT_EQ(seen["message after"], "Cerrando el mes");
  EXPECT_EQ(seen["tooltip"], "Seleccionar Empresa");
  EXPECT_EQ(seen["font"], "Ms Sans Serif");
  EXPECT_EQ(seen["bar"], "EMPRESA NUEVA");
  EXPECT_EQ(seen["wheel"], "-120");
  EXPECT_TRUE(flags["button on"]);
  EXPECT_FALSE(flags["button after bar off"]);
  EXPECT_TRUE(flags["button after bar on"]);
  EXPECT_FALSE(flags["one button off"]);
  EXPECT_TRUE(flags["BOTON_ON"]);
  EXPECT_EQ(seen["look on"], "255 8553090-16777215 2");
  EXPECT_FALSE(flags["BOTON_OFF"]);
  EXPECT_EQ(seen["look off"], "12632256 0");
  EXPECT_FALSE(flags["item Control de &Terminales"]) << "re-enabling the menu gave back a denied item";
  EXPECT_TRUE(flags["item &Usuarios del sistema"]);
  // Once the window is gone its pieces do nothing.
  EXPECT_TRUE(xb::eval("OWIN:cMsg").is_nil());
  EXPECT_FALSE(xb::eval("OBTNB1:lActive").l());
}

// The progress and maintenance boxes keep OAP1's members as the scripts
// read them.
TEST(MainWindow, TheProgressBoxesKeepTheirMembersOfOap1) {
  MainWindowFolder folder;
  shell::PUBLICWIN();
  // OAP1 is a container public set up by PUBLICWIN.
  auto oap1 = runner::public_container("OAP1");
  ASSERT_TRUE(oap1);
  // MSGMETER3 clears lEndGauge and FINMETER3 sets it. HACEDLGMET1 stores its dialog in oDlgGauge.
  // FINDLGMET1 empties oDlgGauge and sets lEndDlgGau, and lEndGauge stays set.
  ui::MSGMETER3();
  EXPECT_FALSE(oap1->get("lEndGauge").l());
  ui::FINMETER3();
  EXPECT_TRUE(oap1->get("lEndGauge").l());
  ui::HACEDLGMET1();
  EXPECT_TRUE(oap1->get("oDlgGauge").is_object());
  EXPECT_FALSE(oap1->get("lEndDlgGau").l());
  ui::FINDLGMET1();
  EXPECT_TRUE(oap1->get("oDlgGauge").is_nil());
  EXPECT_TRUE(oap1->get("lEndDlgGau").l());
  EXPECT_TRUE(oap1->get("lEndGauge").l());
}

}  // namespace
