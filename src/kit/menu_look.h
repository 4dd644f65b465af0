// MenuLook: the program paints the frame's menus itself (owner-drawn menus).
//
// A frame given a look (Frame::set_menu_look) asks it for the size of every
// menu item and lets it paint every item, separator and menu background of
// its menu bar and pop-ups, through a kit Painter whose origin is the menu's
// (or the bar's) top-left corner. Without a look the platform paints them.
// The look is shared by every menu of the frame and lives as long as the
// frame holds it. GUI thread only.
#pragma once

#include <string>

#include "kit/color.h"

namespace kit {

class Painter;

// One item as it is about to be measured or painted. Texts are CP1252 with
// their "&" accelerator marks; a "\t" separates the accelerator text.
struct MenuItemState {
  std::string text;
  bool bar = false;        // an item of the menu bar (not of a pop-up)
  bool separator = false;
  bool selected = false;   // highlighted by the mouse or the keyboard
  bool enabled = true;
  bool checked = false;
  bool submenu = false;    // opens a pop-up
  int x = 0, y = 0, w = 0, h = 0;  // the item's rectangle when painting
};

class MenuLook {
 public:
  virtual ~MenuLook() = default;
  // Adjusts the platform's size for the item (w, h in pixels).
  virtual void measure(const MenuItemState& item, int& w, int& h) = 0;
  // Paints the whole item rectangle; the frame draws the item's bitmap over
  // it afterwards, at (x + 3, y + 3) of pop-up items.
  virtual void paint(Painter& p, const MenuItemState& item) = 0;
  // The colour of a menu's empty parts (bar background, pop-up frame).
  virtual Color background() const = 0;
};

}  // namespace kit
