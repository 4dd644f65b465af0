// The owner-drawn menus' rules: LIGHTCOLOR, the stepped gradient, the item
// sizes and what an item paints in each state.
#include <gtest/gtest.h>

#include <vector>

#include "kit/painter.h"
#include "ui/owner_menu.h"
#include "xbase/functions.h"

namespace {

using kit::rgb;

// Records what is drawn; every text is 6 pixels a character, 14 high.
class RecordingPainter : public kit::Painter {
 public:
  struct Text {
    int x, y;
    std::string text;
    kit::Color c;
  };
  struct Fill {
    int x, y, w, h;
    kit::Color c;
  };
  std::vector<Text> texts;
  std::vector<Fill> fills;
  std::vector<Fill> rects;
  int width() const override { return 200; }
  int height() const override { return 200; }
  void fill(int x, int y, int w, int h, kit::Color c) override { fills.push_back({x, y, w, h, c}); }
  void gradient(int, int, int, int, kit::Color, kit::Color, bool) override {}
  void line(int, int, int, int, kit::Color, int) override {}
  void rect(int x, int y, int w, int h, kit::Color c, int) override { rects.push_back({x, y, w, h, c}); }
  void set_font(const std::string&, int, bool) override {}
  void text(int x, int y, const std::string& t, kit::Color c) override { texts.push_back({x, y, t, c}); }
  int text_width(const std::string& t) const override { return 6 * static_cast<int>(t.size()); }
  int text_height() const override { return 14; }
  void image(int, int, const std::string&) override {}
  bool filled_with(kit::Color c) const {
    for (const Fill& f : fills)
      if (f.c == c) return true;
    return false;
  }
};

kit::MenuItemState item(const std::string& text) {
  kit::MenuItemState s;
  s.text = text;
  s.x = 0;
  s.y = 0;
  s.w = 180;
  s.h = 22;
  return s;
}

TEST(OwnerMenu, LightColorRaisesEachChannelTowardsWhite) {
  // The two ends of the amount: 0 leaves the colour as given and 255 takes every channel to 255,
  // so the result is white.
  EXPECT_EQ(ui::light_color(0, rgb(10, 20, 30)), rgb(10, 20, 30));
  EXPECT_EQ(ui::light_color(255, rgb(10, 20, 30)), rgb(255, 255, 255));
  EXPECT_EQ(ui::light_color(230, kit::from_number(11441504)), rgb(239, 245, 247));
  // Through the script function, LIGHTCOLOR(128, 0) raises black to 128 in each channel and
  // returns it packed as red + green*256 + blue*65536, that is 8421504.
  xb::Args a{xb::Value::integer(128), xb::Value::integer(0)};
  // Registration must come before call_function, which finds LIGHTCOLOR by name only once it is
  // registered.
  ui::register_owner_menu_functions();
  EXPECT_EQ(xb::call_function("LIGHTCOLOR", a).n(), 128 + 128 * 256 + 128 * 65536);
}

TEST(OwnerMenu, GradientStepsAreWholeAndStayWithinTheEnds) {
  // Twenty-two strips from (0,100,200) to (22,100,0): each strip adds a whole step, red (22-0)/22
  // = 1 and blue (0-200)/22 cut to -9, so strip 21 is (21, 100, 200-189 = 11).
  const auto s = ui::gradient_strips(rgb(0, 100, 200), rgb(22, 100, 0), 22);
  ASSERT_EQ(s.size(), 22u);
  EXPECT_EQ(s[0], rgb(0, 100, 200));
  EXPECT_EQ(s[1], rgb(1, 100, 191));  // steps 22/22 = 1 and 200/22 = 9
  EXPECT_EQ(s[21], rgb(21, 100, 11));
  // Steps that would overshoot stop at the end colour.
  const auto t = ui::gradient_strips(rgb(0, 0, 0), rgb(3, 0, 0), 2);
  // The red step is 3/2 cut to 1, so the second of two strips is (1,0,0), short of the end's 3.
  EXPECT_EQ(t[1], rgb(1, 0, 0));
  // A count of zero gives no strips at all, not even the start colour.
  EXPECT_TRUE(ui::gradient_strips(rgb(0, 0, 0), rgb(9, 9, 9), 0).empty());
}

TEST(OwnerMenu, SeparatorsAreSixPixelsHighAndItemsTwentyTwo) {
  ui::OwnerMenuLook look(ui::main_menu_colors());
  kit::MenuItemState sep = item("");
  sep.separator = true;
  // The sizes passed in are off on purpose, so the checks show which sizes measure sets: a
  // separator 30 becomes 6, an item 30 becomes 22.
  int w = 100, h = 30;
  look.measure(sep, w, h);
  EXPECT_EQ(h, 6);
  kit::MenuItemState it = item("&Usuarios");
  w = 100, h = 30;
  look.measure(it, w, h);
  EXPECT_EQ(h, 22);
  kit::MenuItemState bar = item("&Seguridad");
  bar.bar = true;
  // A bar item keeps the height passed in, 25 here, where a drop-down item is set to 22.
  w = 70, h = 25;
  look.measure(bar, w, h);
  EXPECT_EQ(h, 25);
  // A separator shows the background and the band.
  RecordingPainter p;
  // Painted at its measured height of 6.
  sep.h = 6;
  look.paint(p, sep);
  EXPECT_TRUE(p.filled_with(look.colors().menu));
  EXPECT_TRUE(p.filled_with(look.colors().band_left));
  EXPECT_TRUE(p.texts.empty());
}

TEST(OwnerMenu, ItemsPaintByState) {
  const ui::MenuColors c = ui::main_menu_colors();
  ui::OwnerMenuLook look(c);
  // The expected text colour and whether a highlight outline is drawn, for each state; disabled
  // wins over selected, so that case gets the disabled colour and no outline.
  struct Case {
    const char* name;
    bool selected, enabled;
    kit::Color text;
    bool highlighted;
  } cases[] = {
      {"plain", false, true, c.text, false},
      {"selected", true, true, c.hilite_text, true},
      {"disabled", false, false, ui::kDisabledMenuText, false},
      {"disabled and selected", true, false, ui::kDisabledMenuText, false},
  };
  for (const Case& k : cases) {
    RecordingPainter p;
    kit::MenuItemState s = item("&Usuarios del sistema");
    s.selected = k.selected;
    s.enabled = k.enabled;
    look.paint(p, s);
    // The mnemonic '&' is left out of the drawn text, and the text starts 4 pixels right of the
    // band in every state.
    ASSERT_EQ(p.texts.size(), 1u) << k.name;
    EXPECT_EQ(p.texts[0].text, "Usuarios del sistema") << k.name;
    EXPECT_EQ(p.texts[0].c, k.text) << k.name;
    EXPECT_EQ(p.texts[0].x, ui::kBandWidth + 4) << k.name;
    // Only the highlight outline goes through rect, so a non-empty rects list is the sign of a
    // highlight.
    EXPECT_EQ(!p.rects.empty(), k.highlighted) << k.name;
    if (k.highlighted) {
      EXPECT_EQ(p.rects[0].c, c.hilite_border);
      EXPECT_GT(p.rects[0].x, ui::kBandWidth);  // the highlight leaves the band alone
    }
  }
}

TEST(OwnerMenu, ATabSplitsThePromptLeftAndRight) {
  ui::OwnerMenuLook look(ui::main_menu_colors());
  RecordingPainter p;
  look.paint(p, item("&Copiar\tCtrl+C"));
  ASSERT_EQ(p.texts.size(), 2u);
  EXPECT_EQ(p.texts[0].text, "Copiar");
  EXPECT_EQ(p.texts[0].x, ui::kBandWidth + 4);
  EXPECT_EQ(p.texts[1].text, "Ctrl+C");
  // The part after the tab is right-aligned: its 6 characters take 36 pixels and end 8 pixels
  // before the item's right edge at 180, so it starts at x 136.
  EXPECT_EQ(p.texts[1].x + 6 * 6, 180 - 8);
}

TEST(OwnerMenu, BarItemsAreCentredWithoutBand) {
  const ui::MenuColors c = ui::main_menu_colors();
  ui::OwnerMenuLook look(c);
  RecordingPainter p;
  kit::MenuItemState s = item("&Ayuda");
  s.bar = true;
  s.w = 60;
  look.paint(p, s);
  ASSERT_EQ(p.texts.size(), 1u);
  // '&Ayuda' draws as 5 characters, 30 pixels wide, centred in the 60-pixel bar item at x
  // (60-30)/2 = 15.
  EXPECT_EQ(p.texts[0].x, (60 - 5 * 6) / 2);
  // A bar item paints no band, so no fill uses the band colour.
  EXPECT_FALSE(p.filled_with(c.band_left));
}

}  // namespace
