#include "ui/owner_menu_objects.h"

#include "kit/app.h"
#include "kit/desktop.h"
#include "kit/dialog.h"
#include "kit/frame.h"
#include "ui/objects.h"
#include "xbase/error.h"
#include "xbase/functions.h"

namespace ui {

namespace {

using xb::Args;
using xb::Value;

const std::vector<std::string> kMenuProperties = {"aItems", "cVarName"};
const std::vector<std::string> kItemProperties = {"cCaption", "cMsg", "cVarName", "lActive",
                                                  "lBreak", "lChecked", "nId"};
const std::vector<std::string> kItemEvents = {"OnActivate", "OnClick"};

Value text_array(const std::vector<std::string>& v) {
  std::vector<Value> out;
  for (const auto& s : v) out.push_back(Value::str(s));
  return Value::array(std::move(out));
}

Value num(double n) { return Value::num(n); }
bool flag(const Value& v, bool def) { return v.is_logical() ? v.l() : def; }
std::string text(const Value& v) { return v.is_str() ? v.s() : std::string(); }
Value color_value(kit::Color c) { return num(static_cast<double>(kit::to_number(c))); }
kit::Color color_arg(const Value& v, kit::Color def) {
  return v.is_num() ? kit::from_number(static_cast<long>(v.n())) : def;
}

kit::Color* color_member(MenuColors& c, const std::string& name) {
  if (name == "NCLRMENU") return &c.menu;
  if (name == "NCLRTEXT") return &c.text;
  if (name == "NCLRBKBA") return &c.band_right;
  if (name == "NCLRTOBA") return &c.band_left;
  if (name == "NCLRHILI") return &c.hilite_top;
  if (name == "NCLRHILF") return &c.hilite_bottom;
  if (name == "NCLRHITX") return &c.hilite_text;
  if (name == "NCLRHIBR") return &c.hilite_border;
  return nullptr;
}

// The text form of Save/Load: one line per item, its properties in the
// order of aProperties separated by tabs.
std::string save_item(const MenuItemData& it) {
  auto b = [](bool v) { return std::string(v ? "T" : "F"); };
  return it.prompt + "\t" + it.msg + "\t" + it.var_name + "\t" + b(it.active) + "\t" + b(it.brk) + "\t" +
         b(it.checked) + "\t" + std::to_string(it.id) + "\n";
}

void load_item(MenuItemData& it, const std::string& line) {
  std::vector<std::string> f;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  f.resize(7);
  it.prompt = f[0];
  it.msg = f[1];
  it.var_name = f[2];
  it.active = f[3] != "F";
  it.brk = f[4] == "T";
  it.checked = f[5] == "T";
  it.separator = it.prompt.empty();
}

// The standard sub-menus: each item sends its message to the owner window
// when the window understands it; the MDI ones act on the main window.
struct StandardItem {
  const char* prompt;
  const char* message;  // nullptr: a separator
};

void add_standard(MenuData& m, const char* title, const std::vector<StandardItem>& items, bool mdi) {
  ItemPtr head = new_item(title);
  head->submenu = new_menu(true, false, m.colors, m.window);
  for (const StandardItem& s : items) {
    ItemPtr it = new_item(s.prompt ? s.prompt : "", {}, s.message ? s.message : "", true);
    it->separator = s.prompt == nullptr;
    if (s.message) {
      const std::string msg = s.message;
      const Value window = m.window;
      it->action = native_block(([msg, window, mdi](Args&) {
        kit::Frame* f = kit::main_frame();
        if (mdi && f) {
          if (msg == "TILE") f->tile();
          else if (msg == "CASCADE") f->cascade();
        } else if (window.is_object()) {
          Args none;
          Value r;
          window.o()->send(msg, none, r);
        }
        return Value();
      }));
      if (mdi) {
        const bool next = msg == "NEXT";
        it->when = native_block(([next](Args&) {
          kit::Frame* f = kit::main_frame();
          const size_t children = f ? f->child_titles().size() : 0;
          return Value::logical(next ? children > 1 : children > 0);
        }));
      }
    }
    add_item(*head->submenu, it);
  }
  add_item(m, head);
}

void add_mdi(MenuData& m) {
  add_standard(m, "&Window",
               {{"&Tile Vertical", "TILE"},
                {"&Tile Horizontal", "TILE"},
                {"&Cascade", "CASCADE"},
                {"&Next Window\tCtrl+F6", "NEXT"},
                {nullptr, nullptr},
                {"&Arrange Icons", "ARRANGE"},
                {"&Iconize All", "ICONIZEALL"},
                {"C&lose All", "CLOSEALL"}},
               true);
}

void add_help(MenuData& m) {
  add_standard(m, "&Help",
               {{"&Contents", "CONTENTS"},
                {"&Search for Help on...\tF1", "SEARCH"},
                {"Using &help", "USINGHELP"},
                {nullptr, nullptr},
                {"&About...", "ABOUT"}},
               false);
}

void add_edit(MenuData& m) {
  std::vector<StandardItem> items = {{"&Undo\tCtrl+Z", "UNDO"},
                                     {"&Redo\tCtrl+A", "REDO"},
                                     {nullptr, nullptr},
                                     {"Cu&t\tCtrl+X", "CUT"},
                                     {"&Copy\tCtrl+C", "COPY"}};
  // Paste is offered only when there is something to paste.
  if (kit::clipboard_has_content()) items.push_back({"&Paste\tCtrl+V", "PASTE"});
  items.insert(items.end(), {{"&Delete\tDel", "DELETE"},
                             {"&Select All", "SELECTALL"},
                             {nullptr, nullptr},
                             {"&Find...\tCtrl+F", "FIND"},
                             {"Find &Next\tF3", "FINDNEXT"},
                             {"R&eplace...\tCtrl+H", "REPLACE"},
                             {nullptr, nullptr},
                             {"Pr&operties\tAlt+Enter", "PROPERTIES"}});
  add_standard(m, "&Edit", items, false);
}

void add_file(MenuData& m) {
  add_standard(m, "&File",
               {{"&New...\tCtrl+N", "NEW"},
                {"&Open...\tCtrl+O", "OPEN"},
                {"&Save\tCtrl+S", "SAVE"},
                {"Save &as...\tAlt+A", "SAVEAS"},
                {"Save al&l", "SAVEALL"},
                {nullptr, nullptr},
                {"&Print...\tCtrl+P", "PRINT"},
                {"P&rinter Setup...\tAlt+P", "PRINTERSETUP"},
                {nullptr, nullptr},
                {"&Exit...\tAlt+F4", "EXIT"}},
               false);
}

class MenuObject : public xb::Object, public std::enable_shared_from_this<MenuObject> {
 public:
  explicit MenuObject(MenuPtr m) : m_(std::move(m)) {}
  std::string class_name() const override { return "TMENU"; }
  bool send(const std::string& msg, Args& a, Value& r) override;
  MenuPtr m_;

 private:
  Value self() { return Value::object(shared_from_this()); }
};

bool MenuObject::send(const std::string& msg, Args& a, Value& r) {
  const Value& a0 = xb::arg(a, 0);
  if (msg == "NEW" || msg == "NEWSYS" || msg == "REDEFINE") {
    if (msg == "NEW")
      m_ = new_menu(flag(a0, false), flag(xb::arg(a, 10), false), colors_from_args(a, 2), xb::arg(a, 1));
    else if (msg == "NEWSYS")
      m_ = new_menu(true, false, default_menu_colors(), a0, true);
    else  // menus come from scripts, never from resources: an empty pop-up
      m_ = new_menu(flag(xb::arg(a, 1), true), false, default_menu_colors());
    m_->object = shared_from_this();
    r = self();
    return true;
  }
  if (!m_) xb::throw_error(xb::EG_NOMETHOD, "El menú no ha sido creado (falta New)", msg);
  MenuData& m = *m_;
  if (kit::Color* c = color_member(m.colors, msg)) {
    r = color_value(*c);
  } else if (msg.size() > 1 && msg[0] == '_' && color_member(m.colors, msg.substr(1))) {
    *color_member(m.colors, msg.substr(1)) = color_arg(a0, *color_member(m.colors, msg.substr(1)));
    r = a0;
  } else if (msg == "HMENU") {
    r = num(static_cast<double>(m.handle));
  } else if (msg == "AITEMS") {
    std::vector<Value> items;
    for (const ItemPtr& it : m.items) items.push_back(item_object(it));
    r = Value::array(std::move(items));
  } else if (msg == "OWND") {
    r = m.window;
  } else if (msg == "_OWND") {
    m.window = a0;
  } else if (msg == "LSYSMENU") {
    r = Value::logical(m.sys_menu);
  } else if (msg == "LPOPUP") {
    r = Value::logical(m.popup);
  } else if (msg == "NLEVEL") {
    r = num(m.level);
  } else if (msg == "LMENUBAR") {
    r = Value::logical(m.menubar);
  } else if (msg == "NHELPID") {
    r = num(m.help_id);
  } else if (msg == "_NHELPID") {
    m.help_id = static_cast<int>(a0.n());
  } else if (msg == "CVARNAME") {
    r = Value::str(m.var_name);
  } else if (msg == "_CVARNAME") {
    m.var_name = text(a0);
  } else if (msg == "L2007") {
    r = Value::logical(m.l2007);
  } else if (msg == "_L2007") {
    m.l2007 = a0.l();
  } else if (msg == "OACCTABLE") {
    if (m.accelerators_attached && !m.accelerators.empty()) {
      std::vector<Value> items;
      for (const ItemPtr& it : m.accelerators) items.push_back(item_object(it));
      r = Value::array(std::move(items));
    }
  } else if (msg == "OMENUITEMPOPUP") {
    if (m.kept) r = item_object(m.kept);
  } else if (msg == "APROPERTIES") {
    r = text_array(kMenuProperties);
  } else if (msg == "OLASTITEM" || msg == "LASTITEM") {
    if (ItemPtr it = last_commanded()) r = item_object(it);
  } else if (msg == "ADD" || msg == "INSERT") {
    ItemPtr it = item_of(a0);
    const int pos = msg == "INSERT" && xb::arg(a, 1).is_num() ? static_cast<int>(xb::arg(a, 1).n()) : 0;
    if (it && !insert_item(m, it, pos >= 1 ? static_cast<size_t>(pos - 1) : m.items.size()))
      xb::throw_error(xb::EG_ARG, "Un menú no puede abrirse dentro de sí mismo", msg);
    r = self();
  } else if (msg == "ADDMDI") {
    add_mdi(m);
  } else if (msg == "ADDHELP") {
    add_help(m);
  } else if (msg == "ADDEDIT") {
    add_edit(m);
  } else if (msg == "ADDFILE") {
    add_file(m);
  } else if (msg == "INITIATE") {
    initiate(m);
  } else if (msg == "COMMAND") {
    r = Value::logical(command(m, static_cast<int>(a0.n())));
  } else if (msg == "GETMENUITEM") {
    if (ItemPtr it = find_item(m, static_cast<int>(a0.n()))) r = item_object(it);
  } else if (msg == "GETPOPUP") {
    for (const ItemPtr& it : m.items)
      if (it->submenu && it->submenu->handle == static_cast<long>(a0.n())) r = menu_object(it->submenu);
    if (m.handle == static_cast<long>(a0.n())) r = self();
  } else if (msg == "GETSUBMENU") {
    const int pos = static_cast<int>(a0.n());
    if (pos >= 1 && pos <= static_cast<int>(m.items.size()) && m.items[pos - 1]->submenu)
      r = menu_object(m.items[pos - 1]->submenu);
  } else if (msg == "ACTIVATE") {
    const Value window = xb::arg(a, 2).is_nil() ? m.window : xb::arg(a, 2);
    int x = 0, y = 0;
    screen_point(window, static_cast<int>(a0.n()), static_cast<int>(xb::arg(a, 1).n()), x, y);
    activate(m, x, y);
    if (flag(xb::arg(a, 3), false)) end_menu(m);
  } else if (msg == "DELITEMS") {
    m.items.clear();
  } else if (msg == "REFRESH" || msg == "RESET" || msg == "HELPTOPIC" || msg == "HILITE" || msg == "UNHILITE") {
    // The kit draws the menu anew each time it opens and highlights the
    // item under the cursor itself: nothing is kept to refresh.
  } else if (msg == "DISABLE" || msg == "ENABLE") {
    for (const ItemPtr& it : m.items) it->active = msg == "ENABLE";
  } else if (msg == "END" || msg == "DESTROY") {
    end_menu(m);
  } else if (msg == "SAVE") {
    std::string out;
    for (const ItemPtr& it : m.items) out += save_item(*it);
    r = Value::str(out);
  } else if (msg == "LOAD") {
    const std::string t = text(a0);
    size_t start = 0;
    while (start < t.size()) {
      size_t nl = t.find('\n', start);
      if (nl == std::string::npos) nl = t.size();
      ItemPtr it = new_item("");
      load_item(*it, t.substr(start, nl - start));
      add_item(m, it);
      start = nl + 1;
    }
    r = self();
  } else {
    return false;
  }
  return true;
}

class ItemObject : public xb::Object, public std::enable_shared_from_this<ItemObject> {
 public:
  explicit ItemObject(ItemPtr it) : it_(std::move(it)) {}
  std::string class_name() const override { return "TMENUITEM"; }
  bool send(const std::string& msg, Args& a, Value& r) override;
  ItemPtr it_;
};

bool ItemObject::send(const std::string& msg, Args& a, Value& r) {
  const Value& a0 = xb::arg(a, 0);
  if (msg == "NEW" || msg == "REDEFINE") {
    it_ = item_from_args(a);
    it_->object = shared_from_this();
    r = Value::object(shared_from_this());
    return true;
  }
  if (!it_) xb::throw_error(xb::EG_NOMETHOD, "La opción de menú no ha sido creada (falta New)", msg);
  MenuItemData& it = *it_;
  if (msg == "CPROMPT" || msg == "CCAPTION") {
    r = Value::str(it.prompt);
  } else if (msg == "_CPROMPT" || msg == "_CCAPTION" || msg == "SETPROMPT") {
    it.prompt = text(a0);
  } else if (msg == "CMSG") {
    r = Value::str(it.msg);
  } else if (msg == "_CMSG") {
    it.msg = text(a0);
  } else if (msg == "CVARNAME") {
    r = Value::str(it.var_name);
  } else if (msg == "_CVARNAME") {
    it.var_name = text(a0);
  } else if (msg == "CWEBACTION") {
    r = Value::str(it.web_action);
  } else if (msg == "NID") {
    r = num(it.id);
  } else if (msg == "NHELPID") {
    r = num(it.help_id);
  } else if (msg == "BACTION") {
    r = it.submenu ? menu_object(it.submenu) : it.action;
  } else if (msg == "_BACTION") {
    if (MenuPtr sub = a0.is_object() ? menu_of(a0) : nullptr) {
      MenuPtr owner = it.menu.lock();
      if (owner && would_cycle(*owner, *sub))
        xb::throw_error(xb::EG_ARG, "Un menú no puede abrirse dentro de sí mismo", msg);
      it.submenu = sub;
    } else {
      it.action = a0;
    }
  } else if (msg == "BWHEN") {
    r = it.when;
  } else if (msg == "_BWHEN") {
    it.when = a0;
  } else if (msg == "LACTIVE") {
    r = Value::logical(it.active);
  } else if (msg == "_LACTIVE") {
    it.active = a0.l();
  } else if (msg == "LBREAK") {
    r = Value::logical(it.brk);
  } else if (msg == "LCHECKED") {
    r = Value::logical(it.checked);
  } else if (msg == "_LCHECKED" || msg == "SETCHECK") {
    it.checked = flag(a0, true);
  } else if (msg == "LHELP") {
    r = Value::logical(it.help);
  } else if (msg == "LDEGRAD") {
    r = Value::logical(it.degrad);
  } else if (msg == "LSEPARATOR") {
    r = Value::logical(it.separator);
  } else if (msg == "OMENU") {
    if (MenuPtr m = it.menu.lock()) r = menu_object(m);
  } else if (msg == "HBITMAP") {
    r = num(static_cast<double>(it.hbitmap));
  } else if (msg == "NVKSTATE") {
    r = num(it.vk_state);
  } else if (msg == "NVIRTKEY") {
    r = num(it.virt_key);
  } else if (msg == "CARGO") {
    r = it.cargo;
  } else if (msg == "_CARGO") {
    it.cargo = a0;
  } else if (msg == "ENABLE") {
    it.active = true;
  } else if (msg == "DISABLE") {
    it.active = false;
  } else if (msg == "END" || msg == "DESTROY") {
    it.bitmap.clear();
    it.hbitmap = 0;
  } else if (msg == "APROPERTIES") {
    r = text_array(kItemProperties);
  } else if (msg == "AEVENTS") {
    r = text_array(kItemEvents);
  } else if (msg == "PROPCOUNT") {
    r = num(static_cast<double>(kItemProperties.size()));
  } else if (msg == "EVECOUNT") {
    r = num(static_cast<double>(kItemEvents.size()));
  } else if (msg == "PROPERTY") {
    const int n = static_cast<int>(a0.n());
    if (n >= 1 && n <= static_cast<int>(kItemProperties.size())) r = Value::str(kItemProperties[n - 1]);
  } else if (msg == "EVENT") {
    const int n = static_cast<int>(a0.n());
    if (n >= 1 && n <= static_cast<int>(kItemEvents.size())) r = Value::str(kItemEvents[n - 1]);
  } else if (msg == "SAVE") {
    r = Value::str(save_item(it));
  } else if (msg == "LOAD") {
    load_item(it, text(a0));
  } else if (msg == "INSPECT" || msg == "REFRESH" || msg == "HELPTOPIC") {
  } else {
    return false;
  }
  return true;
}

}  // namespace

// One object per menu and per item, so scripts compare them with ==.
xb::Value menu_object(const MenuPtr& menu) {
  if (menu)
    if (auto o = menu->object.lock()) return Value::object(o);
  auto o = std::make_shared<MenuObject>(menu);
  if (menu) menu->object = o;
  return Value::object(o);
}

xb::Value item_object(const ItemPtr& item) {
  if (item)
    if (auto o = item->object.lock()) return Value::object(o);
  auto o = std::make_shared<ItemObject>(item);
  if (item) item->object = o;
  return Value::object(o);
}

MenuPtr menu_of(const xb::Value& v) {
  if (v.is_num()) return menu_by_handle(static_cast<long>(v.n()));
  if (!v.is_object()) return nullptr;
  auto* m = dynamic_cast<MenuObject*>(v.o().get());
  return m ? m->m_ : nullptr;
}

ItemPtr item_of(const xb::Value& v) {
  if (v.is_num()) return item_by_id(static_cast<int>(v.n()));
  if (!v.is_object()) return nullptr;
  auto* i = dynamic_cast<ItemObject*>(v.o().get());
  return i ? i->it_ : nullptr;
}

MenuColors colors_from_args(const xb::Args& a, size_t first) {
  MenuColors c = default_menu_colors();
  kit::Color* order[] = {&c.menu,       &c.text,          &c.band_right,  &c.band_left,
                         &c.hilite_top, &c.hilite_bottom, &c.hilite_text, &c.hilite_border};
  for (size_t i = 0; i < 8; ++i) *order[i] = color_arg(xb::arg(a, first + i), *order[i]);
  return c;
}

ItemPtr item_from_args(const xb::Args& a) {
  const std::string prompt = text(xb::arg(a, 0));
  ItemPtr it = new_item(prompt, text(xb::arg(a, 5)), text(xb::arg(a, 6)));
  it->msg = text(xb::arg(a, 1));
  it->checked = flag(xb::arg(a, 2), false);
  it->active = flag(xb::arg(a, 3), true);
  // The second action closure takes precedence over the first.
  it->action = xb::arg(a, 8).is_block() ? xb::arg(a, 8) : xb::arg(a, 4);
  it->vk_state = static_cast<int>(xb::arg(a, 9).n());
  it->virt_key = static_cast<int>(xb::arg(a, 10).n());
  it->help = flag(xb::arg(a, 11), false);
  it->help_id = static_cast<int>(xb::arg(a, 12).n());
  it->when = xb::arg(a, 13);
  it->brk = flag(xb::arg(a, 14), false);
  it->separator = prompt.empty() || flag(xb::arg(a, 16), false);
  // A separator's when-closure always says no.
  if (it->separator)
    it->when = native_block(([](Args&) { return Value::logical(false); }));
  return it;
}

void screen_point(const xb::Value& window, int row, int column, int& x, int& y) {
  kit::Rect at{};
  if (kit::Dialog* d = dialog_in(window)) at = d->geometry();
  else if (kit::Frame* f = kit::main_frame()) at = f->geometry();
  x = at.x + column;
  y = at.y + row;
}

}  // namespace ui
