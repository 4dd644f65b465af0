// What a get reports while the user types (type-ahead searches), and the
// data grid's moves that actions make in code: standing on a row found by
// bookmark, the source on the current row, append and cell editing as the
// user's Ins and F4 would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QWidget>
#include <functional>

#include "dbf/dbf_test_util.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/scripted_user.h"
#include "kit/work_area_source.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

TEST(Typing, TheGetReportsTheTextLeftOfTheCursorAtEveryEdit) {
  Value text = Value::str(std::string(10, ' '));
  std::vector<std::string> heard;
  kit::Dialog dlg("BUSQUEDA", "Buscar");
  dlg.get(101, kit::bind_value(text)).picture("@!").on_typing([&](const std::string& t) { heard.push_back(t); });
  dlg.button(1, "&Cerrar", [&] { dlg.end(1); });
  kit::ScriptedUser user;
  user.on("BUSQUEDA").focus(101).keys("ab{BS}c{Left}x").press("Cerrar");
  dlg.activate();
  EXPECT_TRUE(user.done()) << user.report();
  // Upper-cased by the picture; after {Left} only what lies before the cursor.
  EXPECT_EQ(heard, (std::vector<std::string>{"A", "AB", "A", "AC", "AX"}));
}

// A clear-first get: the first key after entering it replaces its text. The
// window going inactive and coming back (another window over it, the user
// switching away) is no entry: the keys typed before and after it all stay.
// Entering the field again, by a click or Tab, replaces again.
TEST(Typing, TheFirstKeyReplacesAClearFirstGetOnlyWhenItIsEntered) {
  auto window_away_and_back = [](kit::WindowView&) {
    QWidget* edit = QApplication::focusWidget();
    ASSERT_NE(edit, nullptr);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &in);
  };
  struct Case {
    const char* name;
    std::function<void(kit::Expectation&)> steps;
    const char* stored;
  } cases[] = {
      {"typed at once", [](kit::Expectation& e) { e.focus(101).keys("NUEVO"); }, "NUEVO     "},
      {"window away and back while typing",
       [&](kit::Expectation& e) { e.focus(101).keys("NU").call(window_away_and_back).keys("EVO"); }, "NUEVO     "},
      {"window away and back before the first key",
       [&](kit::Expectation& e) { e.focus(101).call(window_away_and_back).keys("NUEVO"); }, "NUEVO     "},
      {"entered again", [](kit::Expectation& e) { e.focus(101).keys("NUEVO").focus(102).focus(101).keys("X"); },
       "X         "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Value text = Value::str("VIEJO     ");
    Value other = Value::str("   ");
    kit::Dialog dlg("CLAVEK", "Texto");
    dlg.get(101, kit::bind_value(text)).picture("@K");
    dlg.get(102, kit::bind_value(other));
    dlg.button(1, "&Cerrar", [&] { dlg.end(1); });
    kit::ScriptedUser user;
    kit::Expectation& e = user.on("CLAVEK");
    c.steps(e);
    e.focus(102).press("Cerrar");
    dlg.activate();
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(text.s(), c.stored);
  }
}

class GridMoves : public dbftest::EngineTest {};

TEST_F(GridMoves, ActionsMoveTheGridAsTheUserWould) {
  const std::string path = dir.path() + "/lineas.dbf";
  dbf::Table::create(path, {{"CODIGO", 'C', 3, 0, 0}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& a = dbf::workareas().open(path, "LINEAS", opt);
  for (int i = 1; i <= 40; ++i) {
    ASSERT_TRUE(a.append_blank());
    a.put(0, Value::str(std::to_string(100 + i)));
    a.commit();
    a.unlock_all();
  }
  kit::WorkAreaSource src(a.number());
  kit::Dialog dlg("LINEAS", "Líneas");
  kit::DataGrid g = dlg.data_grid(101);
  g.place(10, 10, 300, 200);
  g.bind(src).column(kit::field_column("CODIGO", "Código"));
  g.on_append([&]() -> uint64_t {
    if (!a.append_blank()) return 0;
    a.put(0, Value::str("999"));
    a.commit();
    a.unlock_all();
    return a.recno();
  });
  dlg.button(1, "&Cerrar", [&] { dlg.end(1); }).place(10, 220, 100, 30);
  auto current = [&] {
    EXPECT_TRUE(g.to_current());
    return a.get(0).s();
  };
  kit::ScriptedUser user;
  user.on("LINEAS")
      .call([&](kit::WindowView&) {
        g.show_row(30);  // a row out of view comes into it
        EXPECT_EQ(current(), "130");
        g.go_top();
        a.go_to(5);  // the area moved behind the grid's back...
        EXPECT_EQ(current(), "101");  // ...to_current brings it back
        g.append();
        EXPECT_EQ(current(), "999");
        EXPECT_TRUE(g.open_editor(g.focused_column()));
      })
      .keys("{Home}{Del}{Del}{Del}777{Enter}")
      .call([&](kit::WindowView&) { EXPECT_EQ(current(), "777"); })
      .press("Cerrar");
  dlg.activate();
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace
