/*
 * Keeps the program's owner-drawn menus as data and runs them. A never-freed Registry holds live
 * menus by handle, weak references to items by identifier, and the stack of menus being built.
 * menu_begin pushes a menu and menu_add_item queues items on the innermost one. menu_end then
 * attaches the queued items, hangs the finished menu under the outer menu's last queued item, and
 * pops it. activate refreshes the when blocks, shows a kit pop-up and runs the choice through
 * command; measure_item and draw_item answer owner-draw requests, and end_menu tears a tree down.
 */
#include "ui/owner_menu_model.h"

#include <algorithm>
#include <filesystem>

#include "kit/app.h"
#include "kit/painter.h"
#include "ui/owner_menu_objects.h"

namespace ui {

namespace {

// Live menus by handle, items by identifier (weak: an item lives with its
// menu), the building stack. Never destroyed: menus may outlive main().
struct Registry {
  std::vector<MenuPtr> menus;
  std::vector<std::weak_ptr<MenuItemData>> items;
  struct Building {
    MenuPtr menu;
    std::vector<ItemPtr> pending;
  };
  std::vector<Building> stack;
  // The counters only grow. Levels number menus in creation order, item ids start above 20000 and
  // handles above 0x7F000, and new_item still skips any id equal to a live menu handle.
  int level_counter = 0;
  int item_counter = 20000;
  long handle_counter = 0x7F000;
  // This is the item last run through command. It is held weakly so that an ended menu's item is
  // not kept alive.
  std::weak_ptr<MenuItemData> last_item;
};

Registry& reg() {
  static auto* r = new Registry();
  return *r;
}

// The name is accepted as given, or in the program folder (the current folder when none is known),
// either bare or with a .bmp or .png extension in either case. Filesystem errors count as not
// found, and an empty name never exists.
bool image_exists(const std::string& name) {
  if (name.empty()) return false;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p(name);
  if (fs::exists(p, ec)) return true;
  const fs::path dir = kit::program_folder().empty() ? fs::path(".") : fs::path(kit::program_folder());
  for (const char* ext : {"", ".bmp", ".png", ".BMP", ".PNG"})
    if (fs::exists(dir / (name + ext), ec)) return true;
  return false;
}

// Level 1 is the first menu ever created; it counts as the bar unless it was made as a pop-up
// without the menubar flag.
bool is_bar_menu(const MenuData& m) { return m.level == 1 && (m.menubar || !m.popup); }

}  // namespace

MenuColors default_menu_colors() { return main_menu_colors(); }

MenuPtr new_menu(bool popup, bool menubar, const MenuColors& colors, const xb::Value& window, bool sys_menu) {
  auto m = std::make_shared<MenuData>();
  Registry& r = reg();
  m->level = ++r.level_counter;
  m->handle = ++r.handle_counter;
  m->popup = popup;
  m->menubar = menubar;
  m->sys_menu = sys_menu;
  m->colors = colors;
  m->window = window;
  r.menus.push_back(m);
  return m;
}

ItemPtr new_item(const std::string& prompt, const std::string& bitmap_file, const std::string& resource,
                 bool degrad) {
  auto it = std::make_shared<MenuItemData>();
  Registry& r = reg();
  // Any id that equals a live menu's handle is skipped, so an item id is never taken for a menu
  // handle.
  do {
    ++r.item_counter;
  } while (is_menu_handle(r.item_counter));
  it->id = r.item_counter;
  it->prompt = prompt;
  it->degrad = degrad;
  // Image handles start at 2 because bitmap_handles starts at 1. Handle 1 marks an item that asked
  // for a resource or band but has no image found, and 0 means none. draw_item paints only handles
  // above 1.
  static long bitmap_handles = 1;
  if (image_exists(bitmap_file)) it->bitmap = bitmap_file;
  else if (image_exists(resource)) it->bitmap = resource;
  if (!it->bitmap.empty()) it->hbitmap = ++bitmap_handles;
  else if (!resource.empty() || degrad) it->hbitmap = 1;
  r.items.push_back(it);
  return it;
}

MenuPtr menu_by_handle(long handle) {
  for (const MenuPtr& m : reg().menus)
    if (m->handle == handle) return m;
  return nullptr;
}

bool is_menu_handle(long handle) { return menu_by_handle(handle) != nullptr; }

ItemPtr item_by_id(int id) {
  auto& items = reg().items;
  // Expired entries are pruned on every lookup, so the list shrinks as menus end.
  std::erase_if(items, [](const std::weak_ptr<MenuItemData>& w) { return w.expired(); });
  for (const auto& w : items)
    if (auto it = w.lock(); it && it->id == id) return it;
  return nullptr;
}

ItemPtr find_item(const MenuData& m, int id) {
  for (const ItemPtr& it : m.items) {
    if (it->id == id) return it;
    if (it->submenu)
      if (ItemPtr found = find_item(*it->submenu, id)) return found;
  }
  return nullptr;
}

// True when `into` is `sub` or lies anywhere in `sub`'s sub-menu tree. Inserting it would make a
// menu contain itself, and the recursive walks here would never end.
bool would_cycle(const MenuData& into, const MenuData& sub) {
  if (&into == &sub) return true;
  for (const ItemPtr& it : sub.items)
    if (it->submenu && would_cycle(into, *it->submenu)) return true;
  return false;
}

bool add_item(MenuData& m, const ItemPtr& item) { return insert_item(m, item, m.items.size()); }

bool insert_item(MenuData& m, const ItemPtr& item, size_t position) {
  if (item->submenu && would_cycle(m, *item->submenu)) return false;
  // A position past the end appends. The owner's shared pointer is found by scanning the registry,
  // so a menu no longer registered does not become the item's owner.
  if (position > m.items.size()) position = m.items.size();
  m.items.insert(m.items.begin() + static_cast<long>(position), item);
  for (const MenuPtr& self : reg().menus)
    if (self.get() == &m) item->menu = self;
  return true;
}

void end_menu(MenuData& m) {
  // Sub-menus are ended depth first before this menu is cleared, and a direct self-reference is
  // skipped. Removal from the registry means menu_by_handle no longer finds the menu.
  for (const ItemPtr& it : m.items)
    if (it->submenu && it->submenu.get() != &m) end_menu(*it->submenu);
  m.items.clear();
  m.accelerators.clear();
  m.kept.reset();
  m.ended = true;
  std::erase_if(reg().menus, [&m](const MenuPtr& p) { return p.get() == &m; });
}

MenuPtr menu_begin(bool popup, bool sys_menu, const xb::Value& window, const MenuColors& colors, bool menubar) {
  MenuPtr m = new_menu(popup, menubar, colors, window, sys_menu);
  reg().stack.push_back({m, {}});
  return m;
}

ItemPtr menu_add_item(ItemPtr item) {
  Registry& r = reg();
  if (r.stack.empty()) return item;  // no menu being built: the item stays loose
  // Items of the outermost menu and separators have no band.
  item->degrad = r.stack.size() > 1 && !item->separator;
  // Keeps hbitmap in step with the band: 1 means a band without an image. An item with a real
  // image handle (above 1) keeps it either way.
  if (item->degrad && item->hbitmap == 0) item->hbitmap = 1;
  if (!item->degrad && item->hbitmap == 1) item->hbitmap = 0;
  r.stack.back().pending.push_back(item);
  // Accelerators collect on the outermost menu being built, however deep the item is nested.
  if (item->virt_key != 0) r.stack.front().menu->accelerators.push_back(item);
  return item;
}

MenuPtr menu_end() {
  Registry& r = reg();
  if (r.stack.empty()) return nullptr;
  // The entry is moved out before popping, so the stack's new top is the outer menu.
  Registry::Building b = std::move(r.stack.back());
  r.stack.pop_back();
  for (const ItemPtr& it : b.pending) add_item(*b.menu, it);
  if (!r.stack.empty()) {
    auto& outer = r.stack.back().pending;
    // The finished menu becomes the sub-menu of the outer menu's last pending item; with no
    // pending item there, it is attached nowhere.
    if (!outer.empty()) outer.back()->submenu = b.menu;
  } else {
    // Only the outermost menu is marked as having its accelerators attached.
    b.menu->accelerators_attached = true;
  }
  return b.menu;
}

MenuPtr last_menu() { return reg().stack.empty() ? nullptr : reg().stack.back().menu; }

// Gives the count of items queued on the innermost menu, or 0 when nothing is being built.
int last_item_pos() { return reg().stack.empty() ? 0 : static_cast<int>(reg().stack.back().pending.size()); }

// Recursively refreshes each item's active flag from its when block; a block returning a
// non-logical leaves the flag unchanged.
void initiate(MenuData& m) {
  for (const ItemPtr& it : m.items) {
    if (it->when.is_block()) {
      xb::Args none;
      const xb::Value v = it->when.b()->call(none);
      if (v.is_logical()) it->active = v.l();
    }
    if (it->submenu) initiate(*it->submenu);
  }
}

void run_item(const ItemPtr& item) {
  if (!item || !item->action.is_block()) return;
  // The action block gets the item's object as its only argument.
  xb::Args args{item_object(item)};
  item->action.b()->call(args);
}

// Returns false only when no item in the tree has the id. An item without an action, or whose when
// block returns false, counts as handled but does nothing. In pop-ups the item is kept, and when
// keep_in_popup is set it is only kept, not run.
bool command(MenuData& m, int id, bool keep_in_popup) {
  ItemPtr it = find_item(m, id);
  if (!it) return false;
  if (!it->action.is_block()) return true;
  if (it->when.is_block()) {
    xb::Args none;
    const xb::Value v = it->when.b()->call(none);
    if (v.is_logical() && !v.l()) return true;
  }
  reg().last_item = it;
  if (m.popup) m.kept = it;  // oMenuItemPopup
  if (!m.popup || !keep_in_popup) run_item(it);
  return true;
}

ItemPtr last_commanded() { return reg().last_item.lock(); }

std::vector<kit::PopupItem> popup_items(const MenuData& m) {
  std::vector<kit::PopupItem> out;
  for (const ItemPtr& it : m.items) {
    kit::PopupItem p;
    p.id = it->id;
    p.text = it->prompt;
    p.message = it->msg;
    p.bitmap = it->bitmap;
    p.separator = it->separator;
    p.enabled = it->active;
    p.checked = it->checked;
    if (it->submenu) {
      p.submenu = true;
      p.items = popup_items(*it->submenu);
    }
    out.push_back(std::move(p));
  }
  return out;
}

int activate(MenuData& m, int x, int y) {
  initiate(m);
  // kept is cleared first, so afterwards it reflects only this activation.
  m.kept.reset();
  int chosen = 0;
  {
    // The pop-up uses the menu's own colours, with the item background doubling as the look's
    // background.
    kit::PopupMenu menu(popup_items(m), std::make_shared<OwnerMenuLook>(m.colors, m.colors.menu));
    chosen = menu.exec(x, y);
  }
  // The menu has closed: the chosen item (perhaps of a sub-menu) runs now.
  if (chosen != 0) command(m, chosen, false);
  return chosen;
}

std::optional<ItemSize> measure_item(int id, int default_width) {
  ItemPtr it = item_by_id(id);
  if (!it) return std::nullopt;
  MenuPtr m = it->menu.lock();
  // Bar items other than separators take their plain prompt's width less 10 and the bar height.
  // Everything else keeps the given width, with heights 6 and 22 as in OwnerMenuLook::measure. An
  // unknown id gives nullopt.
  if (m && is_bar_menu(*m) && !it->separator)
    return ItemSize{kit::text_width(menu_prompt_text(it->prompt)) - 10, kMenuBarHeight};
  return ItemSize{default_width, it->separator ? 6 : 22};
}

bool draw_item(kit::Painter& p, long handle, int id, int action, int state, int left, int top, int right,
               int bottom) {
  MenuPtr m = menu_by_handle(handle);
  // Only actions 1 and 2 are drawn. Any other action, an unknown handle or an unknown id returns
  // false.
  if (!m || (action != 1 && action != 2)) return false;
  ItemPtr it = find_item(*m, id);
  if (!it) return false;
  kit::MenuItemState s;
  s.text = it->prompt;
  s.bar = is_bar_menu(*m);
  s.separator = it->separator;
  // State bits: 1 selected, 2 or 4 disabled, 8 checked.
  s.selected = (state & 1) != 0;
  s.enabled = (state & (2 | 4)) == 0;
  s.checked = (state & 8) != 0;
  s.submenu = it->submenu != nullptr;
  s.x = left;
  s.y = top;
  s.w = right - left;
  s.h = bottom - top;
  OwnerMenuLook look(m->colors, m->colors.menu);
  look.paint(p, s);
  // The image is drawn over the band at a fixed offset, only for pop-up items with a real image
  // handle.
  if (!s.bar && it->hbitmap > 1 && !it->bitmap.empty()) p.image(left + 2, top + 3, it->bitmap);
  return true;
}

// Without the virtual flag, only printable codes 33 to 126 give a key. With it, digits and letters
// stand for themselves, 0x70 to 0x7B give F1 to F12, and some keys have names. Unknown keys give
// empty text. Modifiers come in the order Ctrl, Alt, Shift; for example, state 1|8|4 with key 0x71
// gives "Ctrl+Shift+F2".
std::string accelerator_keys(int vk_state, int virt_key) {
  constexpr int kVirtual = 1, kShift = 4, kControl = 8, kAlt = 16;
  std::string key;
  if (!(vk_state & kVirtual)) {
    if (virt_key > 32 && virt_key < 127) key = std::string(1, static_cast<char>(virt_key));
  } else if ((virt_key >= '0' && virt_key <= '9') || (virt_key >= 'A' && virt_key <= 'Z')) {
    key = std::string(1, static_cast<char>(virt_key));
  } else if (virt_key >= 0x70 && virt_key <= 0x7B) {
    key = "F" + std::to_string(virt_key - 0x70 + 1);
  } else {
    static const std::pair<int, const char*> named[] = {
        {0x08, "Backspace"}, {0x09, "Tab"},  {0x0D, "Return"}, {0x1B, "Esc"},  {0x20, "Space"},
        {0x21, "PgUp"},      {0x22, "PgDown"}, {0x23, "End"},  {0x24, "Home"}, {0x25, "Left"},
        {0x26, "Up"},        {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"}};
    for (const auto& [code, name] : named)
      if (code == virt_key) key = name;
  }
  if (key.empty()) return {};
  std::string mods;
  if (vk_state & kControl) mods += "Ctrl+";
  if (vk_state & kAlt) mods += "Alt+";
  if (vk_state & kShift) mods += "Shift+";
  return mods + key;
}

}  // namespace ui
