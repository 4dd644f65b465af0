// TMenu and TMenuItem as xBase objects: scripts read and assign their data
// (hMenu, aItems, nLevel, the eight nClr... colours; cPrompt, nId,
// lActive, lChecked, bAction ...) and send them the methods of their
// classes (New, Add, Insert, Command, Activate, End ...; SetCheck, Enable,
// Disable, SetPrompt ...). TMENU() and TMENUITEM() make an empty object
// whose New builds it, so TMenu():New(...) reads as the class call.
#pragma once

#include "ui/owner_menu_model.h"
#include "xbase/value.h"

namespace ui {

xb::Value menu_object(const MenuPtr& menu);
xb::Value item_object(const ItemPtr& item);
// The menu or item behind a value (nullptr for anything else); a number is
// taken as a menu handle or an item identifier.
MenuPtr menu_of(const xb::Value& v);
ItemPtr item_of(const xb::Value& v);

// The eight colours from arguments first..first+7 (RGB numbers); NIL keeps
// the default colour.
MenuColors colors_from_args(const xb::Args& a, size_t first);
// A new item from MENUADDITEM's (and TMenuItem:New's) arguments.
ItemPtr item_from_args(const xb::Args& a);

// Where a menu opens: (row, column) of the window, or of the main window
// when the window is not a kit dialog, on the screen.
void screen_point(const xb::Value& window, int row, int column, int& x, int& y);

}  // namespace ui
