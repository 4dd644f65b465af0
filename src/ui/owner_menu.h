// Owner-drawn menus: the program's own painting of the main window's menu
// bar and pop-ups, in a set of eight colours, with a gradient band down the
// left edge of pop-up menus and a bordered gradient highlight on the item
// under the cursor. It plugs into the kit frame as its MenuLook.
//
// Pure rules (light_color, gradient_strips, the measured sizes) are kept
// apart from the painting so they can be checked on their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/color.h"
#include "kit/menu_look.h"

namespace kit {
class Frame;
}

namespace ui {

// The eight colours of a menu, in the order the building routines take them.
struct MenuColors {
  kit::Color menu;         // item background
  kit::Color text;         // item text
  kit::Color band_right;   // band colour at its right edge
  kit::Color band_left;    // band colour at its left edge
  kit::Color hilite_top;   // highlight gradient, top
  kit::Color hilite_bottom;
  kit::Color hilite_text;
  kit::Color hilite_border;
};

// Disabled items are written in this colour and never highlighted.
constexpr kit::Color kDisabledMenuText = kit::rgb(128, 128, 128);
constexpr kit::Color kButtonShadow = kit::rgb(128, 128, 128);
constexpr int kBandWidth = 22;

// LIGHTCOLOR: each channel c raised to c + (255 - c) * amount / 255, rounded.
kit::Color light_color(int amount, kit::Color color);

// The colours of the one-pixel strips of a gradient over `extent` pixels:
// the per-channel step is |end - start| / extent (integer division) and each
// strip moves every channel one step towards `end`, kept within 0..255.
std::vector<kit::Color> gradient_strips(kit::Color start, kit::Color end, int extent);

// A prompt as it shows: without its "&" marks ("&&" shows one "&").
std::string menu_prompt_text(const std::string& prompt);

// The colours the main window passes to its menus.
MenuColors main_menu_colors();

class OwnerMenuLook : public kit::MenuLook {
 public:
  explicit OwnerMenuLook(MenuColors colors, kit::Color bar_background = kit::rgb(255, 255, 255));
  void measure(const kit::MenuItemState& item, int& w, int& h) override;
  void paint(kit::Painter& p, const kit::MenuItemState& item) override;
  kit::Color background() const override { return bar_background_; }
  const MenuColors& colors() const { return colors_; }

 private:
  MenuColors colors_;
  kit::Color bar_background_;
};

// Gives the frame's menus the owner-drawn look in these colours; the menu
// bar's empty part in `bar_background` (_COLORMENU).
void apply_owner_menus(kit::Frame& frame, const MenuColors& colors,
                       kit::Color bar_background = kit::rgb(255, 255, 255));

// The menu routines by name: LIGHTCOLOR, _COLORMENU, MENUBEGIN,
// MENUADDITEM, MENUEND, LASTMENU, LASTITEMPOS, the TMenu and TMenuItem
// classes, the owner-draw entry points and the thin menu wrappers
// (owner_menu_routines.cpp). Calling again registers nothing new.
void register_owner_menu_functions();

}  // namespace ui
