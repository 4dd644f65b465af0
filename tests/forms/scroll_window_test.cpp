// Dialogs taller than the screen: TSCRWND moves the controls under the
// window by its position, the prompt dialog scrolls its rows and brings the
// focused field into view, and BUSCAOBJ hands xBase code the open dialog.
#include "forms/scroll_window.h"

#include <gtest/gtest.h>

#include "common/test_png.h"
#include "forms/prompt_dialog.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/scripted_user.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace {

using xb::Value;
using commontest::png_path;

TEST(ScrollWindow, EachMoveShiftsTheControlsByTheChangeOfPosition) {
  xb::init_runtime();
  kit::Dialog dlg("DESPLAZA", "Desplaza");
  dlg.say(10, "Arriba").move(10, 20, 80, 20);
  dlg.set_size(200, 100);
  common::TSCRWND s(dlg, 1, 40, 1, 70);
  struct Case {
    const char* act;
    int v_pos, h_pos;
  } cases[] = {
      {"pgdown", 11, 1}, {"line", 12, 1},   {"up3", 9, 1},    {"thumb100", 40, 1}, {"pgdown", 40, 1},
      {"thumb0", 1, 1},  {"pgup", 1, 1},    {"hpgdown", 1, 11}, {"hthumb70", 1, 70}, {"hpgup", 1, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.act);
    const std::string a = c.act;
    if (a == "pgdown") s.VScrollPgDown();
    if (a == "line") s.VScroll(1);
    if (a == "up3") s.VScroll(-3);
    if (a == "thumb100") s.VScrollThumb(100);
    if (a == "thumb0") s.VScrollTrack(0);
    if (a == "pgup") s.VScrollPgUp();
    if (a == "hpgdown") s.HScrollPgDown();
    if (a == "hthumb70") s.HScrollThumb(70);
    if (a == "hpgup") s.HScrollPgUp();
    EXPECT_EQ(s.v_pos(), c.v_pos);
    EXPECT_EQ(s.h_pos(), c.h_pos);
    // 13 pixels a line, 4 a column, from where the control was placed.
    const kit::Rect r = dlg.item(10).geometry();
    EXPECT_EQ(r.y, 20 - (c.v_pos - 1) * common::TSCRWND::kVStep);
    EXPECT_EQ(r.x, 10 - (c.h_pos - 1) * common::TSCRWND::kHStep);
    EXPECT_EQ(dlg.scroll_offset().y, r.y - 20);
  }
}

TEST(ScrollWindow, TheRangeReachesTheLastRowAndTallPromptsScroll) {
  struct Reach {
    int overflow, v_max;
  } reach[] = {{0, 40}, {13 * 39, 40}, {13 * 39 + 1, 41}, {1000, 78}, {-50, 40}};
  for (const Reach& r : reach) EXPECT_EQ(common::reach_vertical(1, 40, r.overflow), r.v_max) << r.overflow;
  struct Tall {
    int rows, row;
    bool scrolls;
  } tall[] = {{3, 0, false}, {23, 0, false}, {24, 0, true}, {45, 0, true}, {7, 20, true}, {7, 5, false}};
  for (const Tall& t : tall) EXPECT_EQ(common::prompt_needs_scroll(t.rows, t.row), t.scrolls) << t.rows << "/" << t.row;
}

TEST(ScrollWindow, XBaseCodeScrollsTheOpenDialogItFindsWithBuscaobj) {
  xb::init_runtime();
  xb::declare_public("XUNO", Value::str("uno  "), true);
  std::vector<std::string> seen;
  kit::ScriptedUser user;
  user.on("LEER_DATOS").call([&](kit::WindowView&) {
    seen.push_back(xb::eval("BUSCAOBJ():cTitle").s());
    xb::declare_public("OSCR", xb::eval("TSCRWND():New(BUSCAOBJ(), 1, 40, 1, 70)"), true);
    xb::eval("OSCR:VScrollPgDown()");
    xb::eval("OSCR:VScroll(2)");
    seen.push_back(std::to_string(static_cast<int>(xb::eval("OSCR:nVPos").n())));
    xb::declare_public("ODLG", xb::eval("BUSCAOBJ()"), true);
  }).press("C&ontinuar");
  EXPECT_TRUE(common::LEER_DATOS(xb::eval("{{'Uno:', 'XUNO'}}"), "Buscar"));
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(seen, (std::vector<std::string>{"Buscar", "13"}));
  // Once its dialog is gone, the object found answers as closed and the
  // scroller does nothing.
  EXPECT_FALSE(xb::eval("ODLG:lOpen").l());
  xb::eval("OSCR:VScrollPgDown()");
  EXPECT_EQ(xb::eval("OSCR:nVPos").n(), 0);
  EXPECT_TRUE(xb::eval("BUSCAOBJ()").is_nil());
  xb::declare_public("OSCR", Value(), true);
  xb::declare_public("ODLG", Value(), true);
}

}  // namespace
