// The record card over a table through the real widgets: the actions found
// by name (XAPL) or as numbered scripts, MENUH while each runs, an empty
// table, the row the grid stands on after a delete, and the search.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "ui/card_actions.h"
#include "ui/record_card.h"
#include "ui_pixels.h"
#include "test_scripts.h"
#include "ui_test_support.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/settings.h"

namespace {

using xb::Value;

// What the stand-in actions heard: the action, MENUH, AOSAY's presence.
struct Heard {
  // One entry for each action run: its name, MENUH's value at that moment, and ' AOSAY' when AOSAY
  // held an array then.
  std::vector<std::string> calls;
};
// A function-local static shared by the registered routines and the tests; SetUp clears it, and
// each test reads it after the card has closed.
Heard& heard() {
  static Heard h;
  return h;
}

// Looks the area up by alias on each call, so the CUENTAS table must already be open, as open()
// arranges.
dbf::WorkArea& cuentas() { return *dbf::workareas().area(dbf::workareas().find_alias("CUENTAS")); }

// An area's actions, as routines by name and as the numbered scripts the
// runner runs (each a line calling a routine): add appends "9xx", modify
// renames the current row, delete deletes it.
void register_stand_ins() {
  // The function registry lasts across tests, so the routines are registered once per process and
  // later SetUp calls return here.
  static bool done = false;
  if (done) return;
  done = true;
  // MENUH is read while the action runs, so the entry shows the value the card set for that
  // button.
  auto note = [](const std::string& what) {
    heard().calls.push_back(what + " MENUH=" + std::to_string(static_cast<int>(xb::get_var("MENUH").n())) +
                            (xb::get_var("AOSAY").is_array() ? " AOSAY" : ""));
  };
  // Appends code 900 named 'Nueva cuenta', commits and releases its locks, so the card's next
  // action finds no lock held.
  auto add = [] {
    dbf::WorkArea& a = cuentas();
    EXPECT_TRUE(a.append_blank());
    a.put(0, Value::str("900"));
    a.put(1, Value::str("Nueva cuenta"));
    a.commit();
    a.unlock_all();
  };
  // Renames the row the card stands on; the lock must be granted or the test fails.
  auto modify = [] {
    dbf::WorkArea& a = cuentas();
    EXPECT_TRUE(a.lock_record());
    a.put(1, Value::str("Cambiada"));
    a.commit();
    a.unlock_all();
  };
  // Deletes the row the card stands on; with deleted rows hidden, the grid must then move to
  // another row.
  auto remove = [] {
    dbf::WorkArea& a = cuentas();
    EXPECT_TRUE(a.lock_record());
    a.delete_record();
    a.commit();
    a.unlock_all();
  };
  // Two names for each action: the TSTZQ… routines are what the numbered scripts call, and the
  // ZQ…TST routines are the action name followed by XAPL's value.
  xb::register_functions({
      {"TSTZQ2INC", [=](xb::Args&) { note("ZQ2INC"); add(); return Value(); }},
      {"TSTZQ6MOD", [=](xb::Args&) { note("ZQ6MOD"); modify(); return Value(); }},
      {"TSTZQ7ELI", [=](xb::Args&) { note("ZQ7ELI"); remove(); return Value(); }},
      {"ZQINCTST", [=](xb::Args&) { note("ZQINCTST"); add(); return Value(); }},
      {"ZQMODTST", [=](xb::Args&) { note("ZQMODTST"); modify(); return Value(); }},
      {"ZQELITST", [=](xb::Args&) { note("ZQELITST"); remove(); return Value(); }},
  });
}

class RecordCard : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's, giving each test its own folder for the table, its index and the
    // scripts.
    char tmpl[] = "/tmp/zqcard-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    // Each test starts with no open areas and default settings, except that deleted rows are
    // hidden.
    dbf::workareas().close_all();
    xb::settings() = xb::Settings();
    xb::settings().deleted = true;
    kit::clear_keys();
    kit::set_program_folder((std::filesystem::path(ZQ_BINARY_DIR) / "program").string());
    register_stand_ins();
    scripts_.emplace(dir_);
    // Each numbered script holds one line calling its TST routine, for example script ZQ2INC runs
    // TSTZQ2INC().
    for (const char* name : {"ZQ2INC", "ZQ6MOD", "ZQ7ELI"}) scripts_->write(name, {std::string("TST") + name + "()"});
    heard().calls.clear();
    // With XAPL set to TST the card's actions resolve to the ZQ…TST routines; a test that sets it
    // empty reaches the numbered scripts instead.
    xb::declare_public("XAPL", Value::str("TST"), true);
    xb::declare_public("MENUH", Value::integer(0), true);
    xb::declare_public("NREGLBX", Value::integer(0), true);
  }
  // The table is created anew on each call, so a test that opens it again closes all areas first;
  // every row gets a balance of 1234.5, and the CODIGO index is built after the rows, before
  // moving to the top.
  void open(const std::vector<std::pair<std::string, std::string>>& rows) {
    const std::string file = dir_ + "/cuentas.dbf";
    dbf::Table::create(file, {{"CODIGO", 'C', 3}, {"NOMBRE", 'C', 20}, {"SALDO", 'N', 12, 2}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(file, "CUENTAS", opt);
    dbf::workareas().select(a.number());
    for (const auto& [code, name] : rows) {
      ASSERT_TRUE(a.append_blank());
      a.put(0, Value::str(code));
      a.put(1, Value::str(name));
      a.put(2, Value::num(1234.5, 12, 2));
      a.commit();
      a.unlock_all();
    }
    a.order_create(dir_ + "/cuentas.cdx", "CODIGO", "CODIGO", "", false);
    a.go_top();
  }
  // Undoes SetUp: closes the areas, clears the program folder, resets settings and drops the
  // scripts before the folder is removed.
  void TearDown() override {
    dbf::workareas().close_all();
    kit::set_program_folder({});
    xb::settings() = xb::Settings();
    scripts_.reset();
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing in TearDown.
    std::filesystem::remove_all(dir_, ec);
  }
  // Three columns with space-padded titles; the search test names its column by this exact padded
  // title.
  static ui::RecordCard card(bool chart) {
    ui::RecordCard c;
    c.expressions = {"CODIGO", "NOMBRE", "SALDO"};
    c.titles = {"Código    ", "Nombre de la cuenta     ", "Saldo          "};
    c.title = "Cuentas";
    c.chart = chart;
    return c;
  }
  // The current row of the card's grid, as the transcript marks it.
  static std::function<void(kit::WindowView&)> current_is(const std::string& code) {
    // Control 101 is the grid, whose text marks the current row with '> ' before its code.
    return [code](kit::WindowView& w) {
      for (const auto& c : w.controls())
        if (c.id == 101) {
          EXPECT_NE(c.value.find("> " + code), std::string::npos) << code << "\n" << c.value;
        }
    };
  }
  std::string dir_;
  std::optional<testsupport::TestScripts> scripts_;
};

TEST(CardScriptName, DigitFromThePlaceOfTheLetters) {
  const std::pair<const char*, const char*> cases[] = {
      {"ZQINC", "ZQ2INC"}, {"ZQMOD", "ZQ6MOD"}, {"ZQELI", "ZQ7ELI"},
      {"ZQMAS", "ZQ1MAS"}, {"ZQTMA", "ZQ1TMA"}, {"ZQTRP", "ZQ8TRP"}, {"ZQXYZ", ""},
  };
  // The action's last three letters choose a digit put after the two-letter prefix: INC 2, MOD 6,
  // ELI 7, MAS and TMA 1, TRP 8; an unknown action gives an empty name.
  for (const auto& [action, script] : cases) EXPECT_EQ(ui::card_script_name(action), script) << action;
}

TEST_F(RecordCard, ActionsByAreaCodeOrAsNumberedScripts) {
  // Runs once with XAPL TST, reaching the routines by name, and once with XAPL empty, reaching the
  // numbered scripts.
  for (const char* xapl : {"TST", ""}) {
    open({{"100", "Caja"}, {"200", "Bancos"}});
    xb::set_var("XAPL", Value::str(xapl));
    heard().calls.clear();
    kit::ScriptedUser user;
    // Nuevo adds row 900 and the grid stands on it; choosing Caja lets Modificar rename that row
    // to Cambiada, and Borrar deletes it.
    user.on("FoldFicha")
        .see("Ficha General")
        .press("Nuevo")
        .call(current_is("900"))
        .set(101, "Caja")
        .press("Modificar")
        .see("Cambiada")
        .press("Borrar")
        .press("Salir");
    ui::show_record_card(card(true));
    EXPECT_TRUE(user.done()) << xapl << "\n" << user.report();
    // MENUH is 1, 2 and 3 during the add, modify and delete actions, and AOSAY is an array during
    // each.
    const std::vector<std::string> expected =
        *xapl ? std::vector<std::string>{"ZQINCTST MENUH=1 AOSAY", "ZQMODTST MENUH=2 AOSAY", "ZQELITST MENUH=3 AOSAY"}
              : std::vector<std::string>{"ZQ2INC MENUH=1 AOSAY", "ZQ6MOD MENUH=2 AOSAY", "ZQ7ELI MENUH=3 AOSAY"};
    EXPECT_EQ(heard().calls, expected) << xapl;
    // The next pass creates the table file again, so its area is closed first.
    dbf::workareas().close_all();
  }
}

TEST_F(RecordCard, AnEmptyTableShowsNoRowsAndNuevoStillAdds) {
  open({});
  kit::ScriptedUser user;
  user.on("FoldFicha")
      .call([](kit::WindowView& w) {
        for (const auto& c : w.controls())
          if (c.id == 101) {
            // With no rows the grid shows no current-row marker at all.
            EXPECT_EQ(c.value.find("> "), std::string::npos) << c.value;
          }
      })
      .press("Nuevo")
      .call(current_is("900"))
      .press("Salir");
  ui::show_record_card(card(false));
  EXPECT_TRUE(user.done()) << user.report();
  // Only the add ran, with the same MENUH value as on a table with rows.
  EXPECT_EQ(heard().calls, std::vector<std::string>{"ZQINCTST MENUH=1 AOSAY"});
}

TEST_F(RecordCard, AfterADeleteTheChartCardStandsOnTheNextRowOrOnTheNewLast) {
  struct Case {
    const char* deleted;
    const char* then;
  } cases[] = {{"Bancos", "300"}, {"Clientes", "200"}, {"Caja", "200"}};
  for (const auto& c : cases) {
    open({{"100", "Caja"}, {"200", "Bancos"}, {"300", "Clientes"}});
    kit::ScriptedUser user;
    user.on("FoldFicha").set(101, c.deleted).press("Borrar").call(current_is(c.then)).press("Salir");
    ui::show_record_card(card(true));
    EXPECT_TRUE(user.done()) << c.deleted << "\n" << user.report();
    dbf::workareas().close_all();
  }
}

TEST_F(RecordCard, BuscarFindsATextAndTheGridFollows) {
  open({{"100", "Caja"}, {"200", "Bancos"}, {"300", "Clientes"}});
  kit::ScriptedUser user;
  // The search runs in its own dialog, scripted below, before the current row is checked and the
  // window saved as an image.
  user.on("FoldFicha").press("Buscar").call(current_is("300")).png(uitest::png_path("ficha_cuentas.png")).press("Salir");
  // The column is named by its padded title; 'clien' finds Clientes, row 300.
  user.on_title("Buscar texto").set(102, "Nombre de la cuenta     ").set(104, "clien").press("Buscar");
  ui::show_record_card(card(false));
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(RecordCard, ByNameTheFirstArgumentComesBack) {
  open({{"100", "Caja"}});
  kit::ScriptedUser user;
  user.on("FoldFicha").check_layout().press("Salir");
  auto texts = [](std::vector<std::string> v) {
    std::vector<Value> out;
    for (auto& s : v) out.push_back(Value::str(s));
    return Value::array(out);
  };
  // By name: the value to return, the column expressions, their titles and the card's title.
  const Value r = xb::call_function("BROWFICHA2", {Value::str("dato"), texts({"CODIGO", "NOMBRE"}),
                                                   texts({"Código", "Nombre"}), Value::str("Plan de cuentas")});
  // The card hands back its first argument unchanged.
  EXPECT_EQ(r.s(), "dato");
  EXPECT_TRUE(user.done()) << user.report();
}

// The card's look: headings shaded from white to black, the heading of the
// column the controlling order sorts by shaded from red, captions red only
// under the mouse, and a horizontal bar only on a general card that asks.
TEST_F(RecordCard, TheCardShadesItsHeadingsMarksTheOrderColumnAndPansWhenAsked) {
  struct Case {
    bool chart, pans;
    bool bar;  // the horizontal scroll bar shows
  } cases[] = {{false, false, false}, {false, true, true}, {true, true, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.chart ? "BROWFICHA2" : "BROWFICHA") + (k.pans ? " pans" : ""));
    open({{"100", "Caja"}, {"200", "Bancos"}});
    const std::string png = uitest::png_path(std::string("ficha_") + (k.chart ? "plan" : "general") + (k.pans ? "_h" : "") + ".png");
    bool bar_shown = false;
    int red_under_mouse = 0, red_otherwise = 0, red_after_leaving = 0;
    kit::ScriptedUser user;
    user.on("FoldFicha")
        .png(png)
        .call([&](kit::WindowView&) {
          // The card is the active window while this step runs, so its widgets are found from
          // there.
          for (auto* b : QApplication::activeWindow()->findChildren<QScrollBar*>())
            if (b->orientation() == Qt::Horizontal && b->isVisible()) bar_shown = true;
          for (auto* b : QApplication::activeWindow()->findChildren<QPushButton*>()) {
            if (b->text() != QStringLiteral("&Nuevo")) continue;
            // Counts strongly red pixels in the button's own rendering: red above 200, green and
            // blue below 80.
            auto reds = [b] {
              const QImage im = b->grab().toImage();
              int n = 0;
              for (int y = 0; y < im.height(); ++y)
                for (int x = 0; x < im.width(); ++x) {
                  const kit::Color px = uitest::pixel(im, x, y);
                  n += px.r > 200 && px.g < 80 && px.b < 80;
                }
              return n;
            };
            red_otherwise = reds();
            // The mouse enters the button and leaves it again.
            QEvent enter(QEvent::Enter), leave(QEvent::Leave);
            // The events are sent straight to the button, so its hover look is tested without
            // moving the real cursor.
            QCoreApplication::sendEvent(b, &enter);
            red_under_mouse = reds();
            QCoreApplication::sendEvent(b, &leave);
            red_after_leaving = reds();
          }
        })
        .press("Salir");
    ui::RecordCard c = card(k.chart);
    c.horizontal_scroll = k.pans;
    ui::show_record_card(c);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(bar_shown, k.bar);
    // The caption has no red before hover, turns red under the mouse, and loses it again after
    // leaving.
    EXPECT_EQ(red_otherwise, 0);
    EXPECT_GT(red_under_mouse, 0);
    EXPECT_EQ(red_after_leaving, 0);
    // Greys from the headings' white-to-black shading, and reds from the
    // heading of CODIGO, the key of the controlling order.
    const QImage im = uitest::load_png(png);
    // Greys have equal channels between 21 and 99, from the dark end of the headings' shading;
    // reds have red above 100 with green and blue below 20.
    int greys = 0, reds = 0;
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x) {
        const kit::Color px = uitest::pixel(im, x, y);
        greys += px.r == px.g && px.g == px.b && px.r > 20 && px.r < 100;
        reds += px.r > 100 && px.g < 20 && px.b < 20;
      }
    EXPECT_GT(greys, 0);
    EXPECT_GT(reds, 0);
    dbf::workareas().close_all();
  }
}

// The chart option's card: accounts coloured by their mark, withholding
// rates with three decimals; elsewhere the same card keeps the amounts'
// picture and one colour.
TEST_F(RecordCard, TheChartOptionColoursAccountsByTheirMarkAndShowsRates) {
  const std::string file = dir_ + "/zqmae.dbf";
  // The fields in order APLICA, CODIGO, MARCA and POR_RET; put addresses them by these 0-based
  // positions.
  dbf::Table::create(file, {{"APLICA", 'C', 1}, {"CODIGO", 'C', 12}, {"MARCA", 'L', 1}, {"POR_RET", 'N', 7, 3}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& m = dbf::workareas().open(file, "MAESTRO", opt);
  dbf::workareas().select(m.number());
  // Codes 23650 to 23653, with rows 1 and 3 marked and every rate 12.5.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(m.append_blank());
    m.put(1, Value::str("2365" + std::to_string(i)));
    m.put(2, Value::logical(i % 2 == 1));
    m.put(3, Value::num(12.5, 7, 3));
    m.commit();
    m.unlock_all();
  }
  m.go_top();
  ui::RecordCard c;
  c.expressions = {"CODIGO", "POR_RET"};
  c.titles = {"Cuenta      ", "Retención"};
  c.chart = true;
  struct Case {
    bool option;
    const char* rate;
  } cases[] = {{true, "12.500"}, {false, "12.50"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.option ? "ZQCON31" : "otra opción");
    const std::string png = uitest::png_path(k.option ? "ficha_plan.png" : "ficha_plan_otra.png");
    xb::declare_public("MODULO", Value::str(k.option ? "ZQCON31" : ""), true);
    kit::ScriptedUser user;
    user.on("FoldFicha").see(k.rate).png(png).press("Salir");
    {
      // The private frame named after the option exists only while the card runs and is gone
      // before the image is checked.
      xb::PrivateFrame option(k.option ? "ZQCON31" : "ZQCON32");
      ui::show_record_card(c);
    }
    EXPECT_TRUE(user.done()) << user.report();
    const QImage im = uitest::load_png(png);
    // Rows are shaded from white: towards (255,168,168) for unmarked
    // accounts in the chart option, towards (218,218,245) otherwise.
    int pink = 0, lavender = 0;
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x) {
        const kit::Color px = uitest::pixel(im, x, y);
        // Pink has red 255 with equal green and blue from 168 to 200; lavender has equal red and
        // green from 218 to 235 with blue at least 10 higher.
        pink += px.r == 255 && px.g == px.b && px.g >= 168 && px.g <= 200;
        lavender += px.r == px.g && px.r >= 218 && px.r <= 235 && px.b - px.r >= 10;
      }
    EXPECT_EQ(pink > 0, k.option);
    EXPECT_GT(lavender, 0);
  }
}

// The general card: a right click opens the product card when the running
// option's code is 48 (by name; an absent routine is an unavailable
// option), never otherwise.
TEST_F(RecordCard, ARightClickOpensTheProductCardOnlyInTheItemsOption) {
  open({{"100", "Caja"}});
  // Code 48 opens the product card; code 31 must show no dialog, so its script lists none.
  for (int code : {48, 31}) {
    SCOPED_TRACE(code);
    xb::declare_public("CLAVPASS", Value::integer(code), true);
    kit::ScriptedUser user;
    user.on("FoldFicha").right_click(101).press("Salir");
    // Here the product card's routine is absent, so the right click ends in the unavailable-option
    // message.
    if (code == 48) user.on_title("Opción no disponible").see("Ficha del producto").press("Aceptar");
    ui::show_record_card(card(false));
    EXPECT_TRUE(user.done()) << user.report();
  }
}

}  // namespace
