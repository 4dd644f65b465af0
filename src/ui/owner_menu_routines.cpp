// The menu routines reached by name. The thin wrappers work on menu handles
// and item identifiers the way the window system's menu functions do:
// positions count from 0, MF_BYPOSITION (0x400) says the second argument
// is a position, and a missing menu or item answers -1 (or .F.).
#include <algorithm>

#include "kit/frame.h"
#include "kit/painter.h"
#include "ui/drawing.h"
#include "ui/owner_menu.h"
#include "ui/owner_menu_model.h"
#include "ui/owner_menu_objects.h"
#include "ui/objects.h"
#include "xbase/functions.h"

namespace ui {

namespace {

using xb::Args;
using xb::Value;

// Only these bits are read or reported; any other bit in a flags argument is ignored.
constexpr int MF_GRAYED = 0x1, MF_DISABLED = 0x2, MF_CHECKED = 0x8, MF_POPUP = 0x10, MF_MENUBREAK = 0x40,
              MF_BYPOSITION = 0x400, MF_SEPARATOR = 0x800, MF_HELP = 0x4000;

int int_arg(const Args& a, size_t i) { return static_cast<int>(xb::arg(a, i).n()); }
// Non-string arguments read as empty strings.
std::string text_arg(const Args& a, size_t i) { return xb::arg(a, i).is_str() ? xb::arg(a, i).s() : std::string(); }
Value num(double n) { return Value::num(n); }

// The index of the item named by identifier or position; -1 when none.
int index_of(const MenuData& m, int id_or_pos, int flags) {
  if (flags & MF_BYPOSITION) return id_or_pos >= 0 && id_or_pos < static_cast<int>(m.items.size()) ? id_or_pos : -1;
  for (size_t i = 0; i < m.items.size(); ++i)
    if (m.items[i]->id == id_or_pos) return static_cast<int>(i);
  return -1;
}

// The item (searched through sub-menus when given by identifier).
ItemPtr item_at(const MenuData& m, int id_or_pos, int flags) {
  if (flags & MF_BYPOSITION) {
    const int i = index_of(m, id_or_pos, flags);
    return i < 0 ? nullptr : m.items[i];
  }
  return find_item(m, id_or_pos);
}

// False when the sub-menu named would hold the menu itself.
bool apply_flags(const MenuData& m, MenuItemData& it, int flags, const Value& id_or_sub, const std::string& prompt) {
  MenuPtr sub = flags & MF_POPUP ? menu_by_handle(static_cast<long>(id_or_sub.n())) : nullptr;
  const MenuPtr owner = it.menu.lock();  // an item modified in a sub-menu
  // The check is made against both the menu addressed and the item's current holder, since an item
  // found by identifier may sit in a sub-menu.
  if (sub && (would_cycle(m, *sub) || (owner && would_cycle(*owner, *sub)))) return false;
  it.separator = (flags & MF_SEPARATOR) != 0;
  it.active = (flags & (MF_GRAYED | MF_DISABLED)) == 0;
  it.checked = (flags & MF_CHECKED) != 0;
  it.brk = (flags & MF_MENUBREAK) != 0;
  it.help = (flags & MF_HELP) != 0;
  it.prompt = it.separator ? std::string() : prompt;
  if (flags & MF_POPUP) it.submenu = sub;
  else if (id_or_sub.is_num() && id_or_sub.n() != 0) it.id = static_cast<int>(id_or_sub.n());
  return true;
}

// An inactive item is reported as MF_GRAYED only. For example, a checked item with a sub-menu
// answers 0x18.
int state_of(const MenuItemData& it) {
  int s = 0;
  if (!it.active) s |= MF_GRAYED;
  if (it.checked) s |= MF_CHECKED;
  if (it.submenu) s |= MF_POPUP;
  if (it.separator) s |= MF_SEPARATOR;
  if (it.brk) s |= MF_MENUBREAK;
  if (it.help) s |= MF_HELP;
  return s;
}

// An element of a structure array (from 1), as a number.
int field(const Value& structure, size_t n) {
  if (!structure.is_array() || structure.a()->items.size() < n) return 0;
  return static_cast<int>(structure.a()->items[n - 1].n());
}

// A short array is grown to hold element n; a non-array is left alone.
void set_field(const Value& structure, size_t n, int v) {
  if (!structure.is_array()) return;
  auto& items = structure.a()->items;
  if (items.size() < n) items.resize(n);
  items[n - 1] = num(v);
}

Value copy_of(const Value& structure) {
  // A new array holding the same elements as the given one; anything that is not an array gives an
  // empty array.
  return structure.is_array() ? Value::array(structure.a()->items) : Value::array(std::vector<Value>{});
}

// The menu's items appended to a kit menu of the main window (SETMENU).
void realize(const MenuData& m, kit::Menu target) {
  for (const ItemPtr& it : m.items) {
    if (it->separator) {
      target.separator();
    } else if (it->submenu) {
      realize(*it->submenu, target.popup(it->prompt));
    } else {
      const int id = it->id;
      const long handle = m.handle;
      kit::MenuItem item = target.item(it->prompt, [handle, id] {
        // The window's menu has closed by the time its action runs.
        if (MenuPtr owner = menu_by_handle(handle)) command(*owner, id, false);
      }, it->msg, it->bitmap);
      item.enable(it->active);
      // Items with a virtual key make the menu's accelerator table: their
      // keys answer while the window that shows the menu is active.
      if (it->virt_key != 0) item.set_shortcut(accelerator_keys(it->vk_state, it->virt_key));
    }
  }
}

// Pairs each dialog with its system menu; the vector is allocated once and never deleted.
std::vector<std::pair<kit::Dialog*, MenuPtr>>& system_menus() {
  static auto* v = new std::vector<std::pair<kit::Dialog*, MenuPtr>>();
  return *v;
}

Value MENUBEGIN(Args& a) {
  // Argument 0 is popup, 1 is the system-menu flag, 2 the window, 3 to 10 the colours and 11
  // menubar.
  return menu_object(menu_begin(xb::arg(a, 0).l(), xb::arg(a, 1).l(), xb::arg(a, 2), colors_from_args(a, 3),
                                xb::arg(a, 11).l()));
}

Value MENUEND(Args&) {
  MenuPtr m = menu_end();
  // Answers NIL when no menu was being built.
  return m ? menu_object(m) : Value();
}

// Element 3 of the structure is the item identifier, and the width and height are written into
// elements 4 and 5. The call answers false when measure_item gives no size for the identifier.
Value MENUMEASUREITEM(Args& a) {
  const Value& s = xb::arg(a, 0);
  const auto size = measure_item(field(s, 3), int_arg(a, 1));
  if (!size) return Value::logical(false);
  set_field(s, 4, size->width);
  set_field(s, 5, size->height);
  return Value::logical(true);
}

// The draw-item structure: {type, control id, item id, action, state, menu
// handle, device context, {left, top, right, bottom}, item data}.
Value MENUDRAWITEM(Args& a) {
  const Value& s = xb::arg(a, 0);
  // Element 7 is the device context; the eight-element check must come before element 8 (the
  // rectangle) is read.
  kit::Painter* p = painter_of_dc(field(s, 7));
  if (!p || !s.is_array() || s.a()->items.size() < 8) return Value::logical(false);
  const Value& r = s.a()->items[7];
  return Value::logical(draw_item(*p, field(s, 6), field(s, 3), field(s, 4), field(s, 5), field(r, 1), field(r, 2),
                                  field(r, 3), field(r, 4)));
}

// Only argument 1, the colour, is read; the main frame's menus are repainted in the main window's
// colours with that background.
Value COLORMENU(Args& a) {
  // The bar's background in the colour (a pattern bitmap is not offered
  // by the kit's menus: the colour stands in for it).
  if (kit::Frame* f = kit::main_frame())
    apply_owner_menus(*f, main_menu_colors(), kit::from_number(static_cast<long>(xb::arg(a, 1).n())));
  return Value();
}

Value TRACKPOPUP(Args& a) {
  MenuPtr m = menu_by_handle(int_arg(a, 0));
  if (!m) return num(0);
  int x = 0, y = 0;
  // Argument 3 is the row and 2 the column, both relative to the window in argument 5. The call
  // answers the chosen identifier, or 0 when nothing was chosen.
  screen_point(xb::arg(a, 5), int_arg(a, 3), int_arg(a, 2), x, y);
  return num(activate(*m, x, y));
}

// The flags argument both locates the item and sets its state. For example, 0x401 takes argument 1
// as a position and grays the item. The answer is the previous state, MF_GRAYED or 0.
Value ENABLEMENUITEM(Args& a) {
  MenuPtr m = menu_by_handle(int_arg(a, 0));
  ItemPtr it = m ? item_at(*m, int_arg(a, 1), int_arg(a, 2)) : nullptr;
  if (!it) return num(-1);
  const int before = it->active ? 0 : MF_GRAYED;
  it->active = (int_arg(a, 2) & (MF_GRAYED | MF_DISABLED)) == 0;
  return num(before);
}

// Checks the item only when MF_CHECKED is in the flags, and answers the previous check state.
Value CHECKMENUITEM(Args& a) {
  MenuPtr m = menu_by_handle(int_arg(a, 0));
  ItemPtr it = m ? item_at(*m, int_arg(a, 1), int_arg(a, 2)) : nullptr;
  if (!it) return num(-1);
  const int before = it->checked ? MF_CHECKED : 0;
  it->checked = (int_arg(a, 2) & MF_CHECKED) != 0;
  return num(before);
}

Value GETMITEMCOUNT(Args& a) {
  MenuPtr m = menu_by_handle(int_arg(a, 0));
  return num(m ? static_cast<double>(m->items.size()) : -1);
}

// Answers -1 for a bad position or an item that opens a pop-up, and 0 for a separator.
Value GETMITEMID(Args& a) {
  MenuPtr m = menu_by_handle(int_arg(a, 0));
  const int i = m ? index_of(*m, int_arg(a, 1), MF_BYPOSITION) : -1;
  if (i < 0 || m->items[i]->submenu) return num(-1);
  return num(m->items[i]->separator ? 0 : m->items[i]->id);
}

Value GETSUBMENU(Args& a) {
  MenuPtr m = menu_by_handle(int_arg(a, 0));
  const int i = m ? index_of(*m, int_arg(a, 1), MF_BYPOSITION) : -1;
  return num(i >= 0 && m->items[i]->submenu ? static_cast<double>(m->items[i]->submenu->handle) : 0);
}

// Reuses the menu already made for the same dialog unless it has been ended. Every window that is
// not a dialog shares the null key, and ended entries stay in the list.
Value GETSYSTEMMENU(Args& a) {
  kit::Dialog* d = dialog_in(xb::arg(a, 0));
  auto& menus = system_menus();
  for (auto& [owner, menu] : menus)
    if (owner == d && !menu->ended) return num(static_cast<double>(menu->handle));
  MenuPtr m = new_menu(true, false, default_menu_colors(), xb::arg(a, 0), true);
  menus.emplace_back(d, m);
  return num(static_cast<double>(m->handle));
}

Value DESTROYMENU(Args& a) {
  MenuPtr m = menu_by_handle(int_arg(a, 0));
  if (!m) return Value::logical(false);
  end_menu(*m);
  return Value::logical(true);
}

Value GETMENUSTRING(Args& a) {
  MenuPtr m = menu_by_handle(int_arg(a, 0));
  ItemPtr it = m ? item_at(*m, int_arg(a, 1), int_arg(a, 2)) : nullptr;
  // The prompt is cut to at most 199 characters.
  return Value::str(it ? it->prompt.substr(0, 199) : std::string());
}

Value GETMENUSTATE(Args& a) {
  MenuPtr m = menu_by_handle(int_arg(a, 0));
  ItemPtr it = m ? item_at(*m, int_arg(a, 1), int_arg(a, 2)) : nullptr;
  return num(it ? state_of(*it) : -1);
}

Value HILITEMENUITEM(Args& a) {
  // Argument 0 is not read; the call only reports whether the item is found.
  MenuPtr m = menu_by_handle(int_arg(a, 1));
  return Value::logical(m && item_at(*m, int_arg(a, 2), int_arg(a, 3)) != nullptr);
}

// Argument 1 holds the flags, 2 the identifier or sub-menu handle, and 3 the prompt. The new item
// is added only when apply_flags accepts it.
Value APPENDMENU(Args& a) {
  MenuPtr m = menu_by_handle(int_arg(a, 0));
  if (!m) return Value::logical(false);
  ItemPtr it = new_item(text_arg(a, 3));
  return Value::logical(apply_flags(*m, *it, int_arg(a, 1), xb::arg(a, 2), text_arg(a, 3)) && add_item(*m, it));
}

Value INSERTMENU(Args& a) {
  MenuPtr m = menu_by_handle(int_arg(a, 0));
  if (!m) return Value::logical(false);
  // The new item goes before the item found; when none is found it is appended. By identifier,
  // only direct items are matched here.
  const int i = index_of(*m, int_arg(a, 1), int_arg(a, 2));
  ItemPtr it = new_item(text_arg(a, 4));
  return Value::logical(apply_flags(*m, *it, int_arg(a, 2), xb::arg(a, 3), text_arg(a, 4)) &&
                        insert_item(*m, it, i < 0 ? m->items.size() : static_cast<size_t>(i)));
}

Value MODIFYMENU(Args& a) {
  MenuPtr m = menu_by_handle(int_arg(a, 0));
  ItemPtr it = m ? item_at(*m, int_arg(a, 1), int_arg(a, 2)) : nullptr;
  if (!it) return Value::logical(false);
  // The item may have been found in a sub-menu; its flags are applied in place.
  return Value::logical(apply_flags(*m, *it, int_arg(a, 2), xb::arg(a, 3), text_arg(a, 4)));
}

Value REMOVEMENU(Args& a) {
  MenuPtr m = menu_by_handle(int_arg(a, 0));
  const int i = m ? index_of(*m, int_arg(a, 1), int_arg(a, 2)) : -1;
  if (i < 0) return Value::logical(false);
  // Only a direct item can be removed; a sub-menu it opened is not ended.
  m->items.erase(m->items.begin() + i);
  return Value::logical(true);
}

Value SETMENU(Args& a) {
  // Argument 0 is not read. Each call appends the menu's items to the main window's bar again.
  MenuPtr m = menu_by_handle(int_arg(a, 1));
  kit::Frame* f = kit::main_frame();
  if (!m || !f) return Value::logical(false);
  realize(*m, f->menu_bar());
  return Value::logical(true);
}

}  // namespace

void register_owner_menu_functions() {
  xb::register_functions({
      {"LIGHTCOLOR",
       [](Args& a) {
         // Argument 0 is passed to light_color as an integer and argument 1 as an RGB number; the
         // result is answered as an RGB number.
         const kit::Color c = light_color(int_arg(a, 0), kit::from_number(static_cast<long>(xb::arg(a, 1).n())));
         return num(static_cast<double>(kit::to_number(c)));
       }},
      {"_COLORMENU", COLORMENU},
      {"MENUBEGIN", MENUBEGIN},
      {"MENUADDITEM", [](Args& a) { return item_object(menu_add_item(item_from_args(a))); }},
      {"MENUEND", MENUEND},
      {"LASTMENU", [](Args&) { MenuPtr m = last_menu(); return m ? menu_object(m) : Value(); }},
      {"LASTITEMPOS", [](Args&) { return num(last_item_pos()); }},
      {"WWWITE", [](Args&) { return Value::logical(false); }},
      {"TMENU", [](Args&) { return menu_object(nullptr); }},
      {"TMENUITEM", [](Args&) { return item_object(nullptr); }},
      {"MENUMEASUREITEM", MENUMEASUREITEM},
      {"MENUDRAWITEM", MENUDRAWITEM},
      {"CREATEMENU", [](Args&) { return num(static_cast<double>(new_menu(false, true, default_menu_colors())->handle)); }},
      {"CREATEPOPUPMENU", [](Args&) { return num(static_cast<double>(new_menu(true, false, default_menu_colors())->handle)); }},
      {"TRACKPOPUP", TRACKPOPUP},
      {"ENABLEMENUITEM", ENABLEMENUITEM},
      {"CHECKMENUITEM", CHECKMENUITEM},
      {"GETMITEMCOUNT", GETMITEMCOUNT},
      {"GETMITEMID", GETMITEMID},
      {"GETSYSTEMMENU", GETSYSTEMMENU},
      {"DESTROYMENU", DESTROYMENU},
      {"GETSUBMENU", GETSUBMENU},
      {"GETMENUSTRING", GETMENUSTRING},
      {"GETMENUSTATE", GETMENUSTATE},
      {"DRAWMENUBAR", [](Args&) { return Value::logical(kit::main_frame() != nullptr); }},
      {"HILITEMENUITEM", HILITEMENUITEM},
      // Menus are built by scripts; the resource files hold no menus.
      {"LOADMENU", [](Args&) { return num(0); }},
      {"APPENDMENU", APPENDMENU},
      {"SETMENU", SETMENU},
      {"MODIFYMENU", MODIFYMENU},
      {"INSERTMENU", INSERTMENU},
      {"REMOVEMENU", REMOVEMENU},
      {"ISMENU", [](Args& a) { return Value::logical(is_menu_handle(int_arg(a, 0))); }},
      {"GETMEAUSUR", [](Args& a) { return copy_of(xb::arg(a, 0)); }},
      {"GETDRAWISR", [](Args& a) { return copy_of(xb::arg(a, 0)); }},
      {"GETMEAITEM", [](Args& a) { return num(field(xb::arg(a, 0), 3)); }},
      {"GETDRAWITEM", [](Args& a) { return num(field(xb::arg(a, 0), 3)); }},
      {"GETDRAWMENU", [](Args& a) { return num(field(xb::arg(a, 0), 6)); }},
      {"CHGMENUMEA",
       [](Args& a) {
         // Writes the width into element 4 and the height into element 5, growing the array if
         // needed.
         set_field(xb::arg(a, 0), 4, int_arg(a, 1));
         set_field(xb::arg(a, 0), 5, int_arg(a, 2));
         return Value();
       }},
  });
}

}  // namespace ui
