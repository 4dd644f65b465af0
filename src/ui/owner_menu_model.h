// The menus scripts build by name: TMenu (a menu bar or pop-up menu) and
// TMenuItem (one item), with the building routines MENUBEGIN, MENUADDITEM
// and MENUEND.
//
// Menus and items are plain data here; a menu becomes a kit pop-up only
// while it is shown (activate), painted by the owner-drawn look in the
// menu's own eight colours. Menus are known by a handle and items by an
// identifier, as the window system's menus are, so the thin wrappers
// (APPENDMENU, ENABLEMENUITEM, ...) and the owner-draw entry points
// (MENUMEASUREITEM, MENUDRAWITEM) find them.
//
// Invariants: every menu takes the creation counter + 1 as its level and
// the counter is never reset (the first menu of the process is level 1);
// item identifiers start after 20000 and never equal a live menu handle; a
// menu lives (and its handle stays valid) until End or DESTROYMENU.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/popup_menu.h"
#include "ui/owner_menu.h"
#include "xbase/value.h"

namespace kit {
class Painter;
}

namespace ui {

struct MenuData;

struct MenuItemData {
  std::string prompt, msg, var_name, web_action;
  int id = 0, help_id = 0;
  xb::Value action, when, cargo;
  bool active = true, brk = false, checked = false, help = false, degrad = false, separator = false;
  std::string bitmap;  // image shown in the band; empty when none
  long hbitmap = 0;    // 0 none, 1 drawn with the band but no bitmap, else a bitmap
  int vk_state = 0, virt_key = 0;
  std::shared_ptr<MenuData> submenu;  // the pop-up the item opens
  std::weak_ptr<MenuData> menu;       // the menu holding the item
  std::weak_ptr<xb::Object> object;   // the script's object for it, while one lives
};

struct MenuData {
  long handle = 0;
  std::vector<std::shared_ptr<MenuItemData>> items;
  xb::Value window;
  bool sys_menu = false, popup = false, menubar = false, l2007 = false;
  int level = 0, help_id = 0;
  std::string var_name;
  MenuColors colors;
  std::vector<std::shared_ptr<MenuItemData>> accelerators;  // items with a virtual key
  bool accelerators_attached = false;
  std::shared_ptr<MenuItemData> kept;  // chosen in a pop-up, run after it closes
  bool ended = false;
  std::weak_ptr<xb::Object> object;    // the script's object for it, while one lives
};

using MenuPtr = std::shared_ptr<MenuData>;
using ItemPtr = std::shared_ptr<MenuItemData>;

// The colours a menu gets for arguments not given: the main window's.
MenuColors default_menu_colors();

MenuPtr new_menu(bool popup, bool menubar, const MenuColors& colors, const xb::Value& window = {},
                 bool sys_menu = false);
// A new item with the next identifier; `bitmap_file` when it exists, else
// the image `resource` of the program folder; without either an item with
// the band (`degrad`) gets hbitmap 1.
ItemPtr new_item(const std::string& prompt, const std::string& bitmap_file = {},
                 const std::string& resource = {}, bool degrad = false);

MenuPtr menu_by_handle(long handle);
ItemPtr item_by_id(int id);                    // in any live menu
ItemPtr find_item(const MenuData& m, int id);  // in `m` and its sub-menus
bool is_menu_handle(long handle);

// Menus never contain themselves: an item whose sub-menu is `m` or holds
// `m` is refused (false), so every walk down the sub-menus ends.
bool would_cycle(const MenuData& into, const MenuData& sub);
bool add_item(MenuData& m, const ItemPtr& item);
bool insert_item(MenuData& m, const ItemPtr& item, size_t position);  // appends when past the end
// End: the menu's items and handle go; the handle is no longer a menu.
void end_menu(MenuData& m);

// Building: MENUBEGIN pushes a menu, MENUADDITEM adds a pending item to
// the innermost one, MENUEND adds its pending items and pops it (a nested
// menu becomes the sub-menu of the outer menu's last pending item).
MenuPtr menu_begin(bool popup, bool sys_menu, const xb::Value& window, const MenuColors& colors, bool menubar);
ItemPtr menu_add_item(ItemPtr item);
MenuPtr menu_end();
MenuPtr last_menu();
int last_item_pos();

// Before a menu opens: each item's when-closure enables or disables it.
void initiate(MenuData& m);
// Command: when the item's when-closure allows it, a pop-up keeps the item
// (oMenuItemPopup) and runs it once it has closed (at once when
// `keep_in_popup` is false, the caller knowing it closed); another menu
// runs it at once. False when there is no such item.
bool command(MenuData& m, int id, bool keep_in_popup = true);
// The item last commanded in any menu (oLastItem).
ItemPtr last_commanded();
// Runs an item's action with the item.
void run_item(const ItemPtr& item);

// The menu as the kit shows it (ids are the item identifiers).
std::vector<kit::PopupItem> popup_items(const MenuData& m);
// Activate: shows the menu as a pop-up at (x, y) of the screen, then runs
// the chosen item's action. Returns the chosen identifier (0 none).
int activate(MenuData& m, int x, int y);

// MENUMEASUREITEM's rule for an item: a bar item of the level-1 menu is as
// wide as its prompt without "&" less 10 and as high as a menu bar; other
// items take the default width and are 22 high, separators 6.
struct ItemSize {
  int width = 0, height = 0;
};
std::optional<ItemSize> measure_item(int id, int default_width);
constexpr int kMenuBarHeight = 20;

// MENUDRAWITEM's painter: the item `id` of the menu `handle` drawn in the
// menu's colours over the rectangle, for the draw-entire (1) and
// selection (2) actions. State bits: 1 selected, 2 grayed, 4 disabled,
// 8 checked. False when nothing was drawn.
bool draw_item(kit::Painter& p, long handle, int id, int action, int state, int left, int top, int right,
               int bottom);

// The keys of an item's accelerator as the kit writes them ("Ctrl+F5"):
// `vk_state` holds the accelerator flags (1 virtual key, 4 Shift, 8 Ctrl,
// 16 Alt) and `virt_key` a virtual-key code, or a character code when the
// virtual-key flag is off. "" when the key has no name here.
std::string accelerator_keys(int vk_state, int virt_key);

}  // namespace ui
