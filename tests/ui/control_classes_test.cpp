// TVMeter and TRSay made and driven by script text on a dialog the script
// holds, and PICTLISTB's list style.
#include <gtest/gtest.h>

#include <memory>

#include "kit/dialog.h"
#include "kit/dialog_object.h"
#include "ui/meter.h"
#include "ui/objects.h"
#include "ui/pick_list.h"
#include "ui_pixels.h"
#include "ui_test_support.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

// Evaluates one line of script text and returns its value.
Value ev(const std::string& text) { return xb::eval(text); }

// Publishes a 320×160 dialog as ODLG and declares the publics the scripts assign to. TearDown
// clears those publics, so no script object keeps the dialog alive past the test.
class ScriptControls : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg = std::make_shared<kit::Dialog>("CLASES", "Clases");
    dlg->set_size(320, 160);
    // The publics must exist before a script line assigns to them.
    for (const char* v : {"OMET", "OSAY", "NVAL", "OBRW"}) xb::declare_public(v, Value(), true);
    xb::declare_public("ODLG", kit::dialog_value(dlg), true);
  }
  void TearDown() override {
    for (const char* v : {"ODLG", "OMET", "OSAY", "OBRW"}) xb::set_var(v, Value());
  }
  std::shared_ptr<kit::Dialog> dlg;
};

// True when some pixel of the rectangle has the colour.
bool has_color(const QImage& im, int x, int y, int w, int h, kit::Color c) {
  // Both loops stop at the image edges, so a rectangle that runs outside the image is only checked
  // where it overlaps.
  for (int j = y; j < y + h && j < im.height(); ++j)
    for (int i = x; i < x + w && i < im.width(); ++i)
      if (uitest::pixel(im, i, j) == c) return true;
  return false;
}

// Same scan as has_color, but with a predicate, for colours that are only known by range.
template <class Pred>
bool has_pixel(const QImage& im, int x, int y, int w, int h, Pred pred) {
  for (int j = y; j < y + h && j < im.height(); ++j)
    for (int i = x; i < x + w && i < im.width(); ++i)
      if (pred(uitest::pixel(im, i, j))) return true;
  return false;
}

TEST_F(ScriptControls, AMeterMadeByScriptShowsItsValueClause) {
  xb::set_var("NVAL", Value::integer(0));
  // The meter is created while NVAL is 0. Its value comes from the block, so it follows NVAL when
  // Set is called.
  ev("OMET := TVMeter():New(10, 10, {|| NVAL}, 200, ODLG, 200, 24, , .T., , 'Copiando', , , , "
     "{200, 200})");
  xb::set_var("NVAL", Value::integer(100));
  // Set with no argument evaluates the block again: 100 of the total 200 gives nPerAnt 50.
  ev("OMET:Set()");
  EXPECT_EQ(ev("OMET:nPerAnt").n(), 50);
  EXPECT_EQ(ev("OMET:nTotal").n(), 200);
  EXPECT_EQ(ev("OMET:cText").s(), "Copiando");
  // A meter built with New has nTipo 2; one made by ReDefine has 3.
  EXPECT_EQ(ev("OMET:nTipo").n(), 2);
  const std::string file = uitest::png_path("medidor_guion.png");
  ASSERT_TRUE(dlg->save_png(file));
  const QImage im = uitest::load_png(file);
  ASSERT_FALSE(im.isNull());
  // At 50 percent, the red fill covers the left part of the bar that starts at column 10, so
  // column 30 is red and column 200 is not.
  EXPECT_EQ(uitest::pixel(im, 30, 13), kit::rgb(200, 0, 0));   // the filled half
  EXPECT_NE(uitest::pixel(im, 200, 13), kit::rgb(200, 0, 0));  // the empty half
  struct Case {
    const char* set;
    double per_ant;
  } cases[] = {{"OMET:Set(500)", 100}, {"OMET:Set(-5)", 1}, {"OMET:SetTotal(50)", 1}, {"OMET:Set(25)", 50}};
  for (const Case& c : cases) {
    ev(c.set);
    EXPECT_EQ(ev("OMET:nPerAnt").n(), c.per_ant) << c.set;
  }
}

TEST_F(ScriptControls, AMeterRedefinedTakesTheControlsPlaceAndNeedsAWindow) {
  // Control 50 sits at x 20, width 180. ReDefine takes that control over, and the meter keeps its
  // geometry.
  dlg->say(50, " ").move(20, 100, 180, 22);
  // The block gives 5 of a total of 10, which is 50 percent.
  ev("OMET := TVMeter():ReDefine(50, {|| 5}, 10, ODLG)");
  EXPECT_EQ(ev("OMET:nPerAnt").n(), 50);
  EXPECT_EQ(ev("OMET:nTipo").n(), 3);
  const kit::Rect at = dlg->item(50).geometry();
  EXPECT_EQ(at.x, 20);
  EXPECT_EQ(at.w, 180);
  uitest::ErrorRecorder recorder;
  // New without a window returns NIL and reports the first error. Set on the bare class, with no
  // meter made by New, reports the second.
  EXPECT_TRUE(ev("TVMeter():New(1, 1, , 10, NIL)").is_nil());
  ev("TVMeter():Set(1)");
  ASSERT_EQ(recorder.errors.size(), 2u);
  EXPECT_EQ(recorder.errors[0], "TVMeter necesita una ventana abierta donde dibujarse");
  EXPECT_EQ(recorder.errors[1], "El medidor no ha sido creado (falta New)");
}

TEST_F(ScriptControls, ARaisedLabelMadeByScriptDrawsItsShadowCopy) {
  // The caption comes from the block. Its .T. arguments make the label raised and not shaded.
  ev("OSAY := TRSay():New(100, 10, {|| 'Total general'}, ODLG, , , , , , .T., 10485760, , 150, 22, "
     ", , , , .T.)");
  EXPECT_EQ(ev("OSAY:cCaption").s(), "Total general");
  EXPECT_TRUE(ev("OSAY:lRaised").l());
  EXPECT_FALSE(ev("OSAY:lShaded").l());
  const std::string file = uitest::png_path("etiqueta_guion.png");
  ASSERT_TRUE(dlg->save_png(file));
  const QImage im = uitest::load_png(file);
  // Both the text colour and the white highlight copy must appear somewhere inside the label's
  // rectangle.
  EXPECT_TRUE(has_color(im, 10, 100, 150, 22, kit::rgb(0, 0, 160)));
  EXPECT_TRUE(has_color(im, 10, 100, 150, 22, kit::rgb(255, 255, 255)));  // the highlight copy
  // SetText replaces cCaption.
  ev("OSAY:SetText('Saldo')");
  EXPECT_EQ(ev("OSAY:cCaption").s(), "Saldo");

  dlg->say(60, "x").move(10, 130, 100, 20);
  // ReDefine writes its caption onto control 60, and in this call it comes out shaded.
  ev("OSAY := TRSay():ReDefine(60, 'Saldo anterior', ODLG, , , , , , .T.)");
  EXPECT_TRUE(ev("OSAY:lShaded").l());
  EXPECT_EQ(dlg->item(60).text(), "Saldo anterior");
  uitest::ErrorRecorder recorder;
  // A NIL window makes New report exactly one error.
  ev("TRSay():New(1, 1, 'x', NIL)");
  ASSERT_EQ(recorder.errors.size(), 1u);
  EXPECT_EQ(recorder.errors[0], "TRSay necesita una ventana abierta donde escribirse");
}

TEST_F(ScriptControls, ListStyleColoursTheGridAndSetsTheListFont) {
  const std::vector<std::vector<std::string>> rows = {{"1105", "Caja general"}, {"1110", "Bancos"}};
  kit::Grid g = dlg->grid(70);
  // The source callback gets 1-based row and column numbers, hence the -1 on each index.
  g.columns({"Cuenta", "Nombre"}, {80, 160}).source(2, [&](int r, int c) { return rows[r - 1][c - 1]; });
  g.move(10, 10, 290, 120);
  // The grid is wrapped as a script object so that PICTLISTB can take it from OBRW.
  xb::set_var("OBRW", ui::grid_object(g));
  ev("PICTLISTB(OBRW)");
  // PICTLISTB also leaves the list font in the public OFONTLBX.
  EXPECT_EQ(ev("OFONTLBX:cFaceName").s(), "Ms Sans Serif");
  EXPECT_EQ(ev("OFONTLBX:nHeight").n(), 5);
  // Row 1 is made current, so its focus colour is drawn in the band under the heading (y 30 to
  // 70).
  g.set_current(1);
  const std::string file = uitest::png_path("lista_estilo.png");
  ASSERT_TRUE(dlg->save_png(file));
  const QImage im = uitest::load_png(file);
  // The heading is shaded around navy; the focused row is plain green.
  EXPECT_TRUE(has_pixel(im, 10, 10, 290, 20, [](kit::Color c) { return c.r < 60 && c.g < 60 && c.b > 120; }));
  EXPECT_TRUE(has_color(im, 10, 30, 290, 40, kit::from_number(ui::kListFocusBack)));
}

}  // namespace
