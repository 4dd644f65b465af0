// The pick list over a table (EDITORVS) through the real widgets: the
// type-ahead search, choosing and cancelling, and what the caller gets back
// (record, LCANCSELE, TECLA, its F-key handlers and its work area).
#include <gtest/gtest.h>

#include <filesystem>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/keyboard.h"
#include "kit/layout_check.h"
#include "kit/scripted_user.h"
#include "ui/record_pick_list.h"
#include "ui_test_support.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"
#include "xbase/settings.h"

namespace {

using xb::Value;

// NOMBRES: codes 001..005 in order, names chosen so that "AB" and "ABC"
// match different rows above and below one another.
class RecordPickList : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zqpick-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    dbf::workareas().close_all();
    xb::settings() = xb::Settings();
    kit::clear_keys();
    kit::set_program_folder((std::filesystem::path(ZQ_BINARY_DIR) / "program").string());
    const std::string file = dir_ + "/nombres.dbf";
    dbf::Table::create(file, {{"CODIGO", 'C', 3}, {"NOMBRE", 'C', 20}, {"SALDO", 'N', 10, 2}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(file, "NOMBRES", opt);
    dbf::workareas().select(a.number());
    const char* names[] = {"ABC UNO", "XX DOS", "AB TRES", "ZABC CUATRO", "OTRO CINCO"};
    int n = 0;
    for (const char* name : names) {
      ASSERT_TRUE(a.append_blank());
      a.put(0, Value::str("00" + std::to_string(++n)));
      a.put(1, Value::str(name));
      a.put(2, Value::num(n * 1000.5, 10, 2));
      a.commit();
      a.unlock_all();
    }
    a.order_create(dir_ + "/nombres.cdx", "CODIGO", "CODIGO", "", false);
    xb::declare_public("B_M", Value::array(std::vector<Value>{
                                  column("Cuenta", "CODIGO", 6), column("Razon social", "NOMBRE", 22),
                              }),
                       true);
    xb::declare_public("LCANCSELE", Value::logical(false), true);
    xb::declare_public("SALIDA", Value::str("ELEGIDO"), true);
    xb::declare_public("TECLA", Value(), true);
  }
  void TearDown() override {
    dbf::workareas().close_all();
    kit::set_program_folder({});
    xb::settings() = xb::Settings();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  static Value column(const char* heading, const char* field, int width) {
    return Value::array(std::vector<Value>{Value::str(heading), Value::str(field), Value::str(".T."),
                                           Value::str("@K"), Value::integer(width)});
  }
  static dbf::WorkArea& area() { return *dbf::workareas().area(dbf::workareas().find_alias("NOMBRES")); }
  std::string dir_;
};

TEST_F(RecordPickList, TypeAheadGoesOnFromTheRowFoundWrapsAndStaysWhenNothingMatches) {
  struct Case {
    uint32_t start;
    std::string field;  // the combo's entry: the column's caption, not its expression
    std::string keys;
    uint32_t chosen;
  } cases[] = {
      {2, "Razon social", "AB", 3},           // "AB" from row 2 finds "AB TRES"
      {2, "Razon social", "ABC", 4},          // ...and "ABC" goes on from there, not back to row 1
      {5, "Razon social", "ABC", 1},          // nothing below: from the top
      {2, "Razon social", "QQ", 2},           // no row holds it: the start row stays
      {4, "Razon social", "ABC{BS}{BS}{BS}X", 2},  // after deleting, the text left searches
      {1, "Cuenta", "4", 4},            // another column
      {3, "Razon social", "uno", 1},          // typed in lower case, upper-cased by the box
  };
  for (const auto& c : cases) {
    area().go_to(c.start);
    kit::ScriptedUser user;
    user.on("EDITORVS").set(102, c.field).focus(103).keys(c.keys).press("Seleccionar");
    EXPECT_TRUE(ui::EDITORVS()) << c.keys;
    EXPECT_TRUE(user.done()) << c.keys << "\n" << user.report();
    EXPECT_EQ(area().recno(), c.chosen) << c.keys;
    EXPECT_FALSE(xb::get_var("LCANCSELE").l());
    EXPECT_EQ(xb::get_var("TECLA").s(), "ELEGIDO");
  }
}

TEST_F(RecordPickList, EnterAndDoubleClickChooseTheRowTheGridShows) {
  for (const char* how : {"enter", "double"}) {
    area().go_to(1);
    kit::ScriptedUser user;
    auto& e = user.on("EDITORVS").set(101, "OTRO");
    if (std::string(how) == "enter") e.focus(101).keys("{Enter}");
    else e.double_click(101);
    EXPECT_TRUE(ui::EDITORVS()) << how;
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(area().recno(), 5u) << how;
  }
}

TEST_F(RecordPickList, EveryWayOutGivesBackTheCallersKeysAndWorkArea) {
  const Value f3 = uitest::block([](xb::Args&) { return Value(); });
  const Value f12 = uitest::block([](xb::Args&) { return Value(); });
  xb::set_key(xb::K_F3, f3);
  xb::set_key(xb::K_F12, f12);
  // A second table, selected by a key handler while the list is open.
  const std::string other = dir_ + "/otra.dbf";
  dbf::Table::create(other, {{"X", 'C', 1}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  const int other_area = dbf::workareas().open(other, "OTRA", opt).number();
  const int caller = area().number();
  for (const char* way : {"Seleccionar", "Cancelar", "Esc"}) {
    dbf::workareas().select(caller);
    area().go_to(2);
    kit::ScriptedUser user;
    auto& e = user.on("EDITORVS").call([&](kit::WindowView&) {
      for (int k : ui::kPickListFreedKeys) EXPECT_TRUE(xb::get_set_key(k).is_nil()) << k;
      dbf::workareas().select(other_area);
    });
    e.set(102, "Razon social").focus(103).keys("CINCO");
    if (std::string(way) == "Esc") e.keys("{Esc}");
    else e.press(way);
    const bool chosen = ui::EDITORVS();
    EXPECT_TRUE(user.done()) << way << "\n" << user.report();
    EXPECT_EQ(chosen, std::string(way) == "Seleccionar") << way;
    EXPECT_EQ(xb::get_var("LCANCSELE").l(), !chosen) << way;
    EXPECT_EQ(dbf::workareas().selected(), caller) << way;
    EXPECT_EQ(xb::get_set_key(xb::K_F3).b(), f3.b()) << way;
    EXPECT_EQ(xb::get_set_key(xb::K_F12).b(), f12.b()) << way;
    // Cancelled or not, the pointer is on the row the grid showed.
    EXPECT_EQ(area().recno(), 5u) << way;
  }
  xb::set_key(xb::K_F3, Value());
  xb::set_key(xb::K_F12, Value());
}

TEST_F(RecordPickList, ColumnsFromBMAndTheLayout) {
  // A shown-value closure (right-aligned amounts) and a heading in code
  // page 850 ("C¢digo" holds 0xA2, the DOS "ó").
  xb::set_var("B_M", Value::array(std::vector<Value>{
                         column("C\xA2" "digo", "CODIGO", 6), column("Nombre", "NOMBRE", 22),
                         Value::array(std::vector<Value>{
                             Value::str("Saldo"), Value::str("SALDO"), Value(), Value(), Value::integer(12),
                             uitest::block([](xb::Args&) { return Value::str("$ " + std::string("1.000,50")); })}),
                     }));
  area().go_to(1);
  kit::ScriptedUser user;
  user.on("EDITORVS")
      .check_layout()
      .see("Código")
      .see("$ 1.000,50")
      .see("Seleccione un dato")
      .png(uitest::png_path("lista_seleccion.png"))
      .press("Cancelar");
  EXPECT_FALSE(ui::EDITORVS());
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(RecordPickList, ByNameItReturnsNilAndLeavesTheFlag) {
  area().go_to(1);
  kit::ScriptedUser user;
  user.on("EDITORVS").press("Cancelar");
  EXPECT_TRUE(xb::call_function("EDITORVS").is_nil());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(xb::get_var("LCANCSELE").l());
}

TEST_F(RecordPickList, WithoutColumnsItSaysSoInsteadOfShowingBlankRows) {
  xb::set_var("B_M", Value());
  uitest::ErrorRecorder errors;
  kit::ScriptedUser user;  // no window may open
  xb::eval("EDITORVS()");  // as a script line calls it
  EXPECT_TRUE(user.done()) << user.report();
  ASSERT_EQ(errors.errors.size(), 1u);
  EXPECT_NE(errors.errors[0].find("B_M"), std::string::npos);
}

}  // namespace
