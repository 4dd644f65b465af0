/*
 * Wraps the plain menu and item data as script objects: MenuObject and ItemObject each hold a
 * shared pointer to their data and answer messages sent by name. A menu object starts empty; NEW,
 * NEWSYS or REDEFINE build its data through the maker table, and any later message goes first to
 * the colour accessors and then to the message table, an unknown one answering false. menu_object
 * and item_object reuse the live object recorded through the weak back-pointer in the data, so
 * repeated lookups give the same object. menu_of and item_of go the other way and also take
 * numbers as handles or identifiers.
 */
#include "ui/owner_menu_objects.h"

#include <string_view>
#include <unordered_map>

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

// Names answered by the menu's APROPERTIES message.
const std::vector<std::string> kMenuProperties = {"aItems", "cVarName"};
// Listed in the same order as the tab-separated fields that save_item writes; PROPERTY n answers
// the n-th name counted from 1, and PROPCOUNT answers how many there are.
const std::vector<std::string> kItemProperties = {"cCaption", "cMsg", "cVarName", "lActive",
                                                  "lBreak", "lChecked", "nId"};
const std::vector<std::string> kItemEvents = {"OnActivate", "OnClick"};

// Builds a script array holding one string value per element of `v`.
Value text_array(const std::vector<std::string>& v) {
  std::vector<Value> out;
  for (const auto& s : v) out.push_back(Value::str(s));
  return Value::array(std::move(out));
}

Value num(double n) { return Value::num(n); }
// Any value that is not logical, such as NIL or a number, yields the default.
bool flag(const Value& v, bool def) { return v.is_logical() ? v.l() : def; }
// Anything that is not a string reads as an empty string.
std::string text(const Value& v) { return v.is_str() ? v.s() : std::string(); }
Value color_value(kit::Color c) { return num(static_cast<double>(kit::to_number(c))); }
// A non-numeric argument keeps the colour passed as `def`, so NIL leaves the current colour
// unchanged.
kit::Color color_arg(const Value& v, kit::Color def) {
  return v.is_num() ? kit::from_number(static_cast<long>(v.n())) : def;
}

// Matches the upper-case message name against the eight colour names; any other name gives
// nullptr, which lets color_message fall through to the ordinary message table.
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
  // Logical fields are written as T or F.
  auto b = [](bool v) { return std::string(v ? "T" : "F"); };
  return it.prompt + "\t" + it.msg + "\t" + it.var_name + "\t" + b(it.active) + "\t" + b(it.brk) + "\t" +
         b(it.checked) + "\t" + std::to_string(it.id) + "\n";
}

// The item's identifier (the seventh field) is never read back, so a loaded item keeps the
// identifier it already has. Taking "Open\t\t\tF" as an example: the fields become
// {"Open","","","F"}, padded to seven, giving active false and brk and checked false. A missing
// fourth field reads as active, because only an exact "F" turns it off.
void load_item(MenuItemData& it, const std::string& line) {
  std::vector<std::string> f;
  size_t start = 0;
  // Each tab closes one field, and whatever follows the last tab (possibly empty) becomes the
  // final field, so "a\t" splits into {"a",""}.
  for (;;) {
    const size_t tab = line.find('\t', start);
    f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  // Short lines are padded with empty fields, and fields beyond the seventh are dropped.
  f.resize(7);
  it.prompt = f[0];
  it.msg = f[1];
  it.var_name = f[2];
  it.active = f[3] != "F";
  it.brk = f[4] == "T";
  it.checked = f[5] == "T";
  // An empty prompt turns the item into a separator.
  it.separator = it.prompt.empty();
}

// The standard sub-menus: each item sends its message to the owner window
// when the window understands it; the MDI ones act on the main window.
struct StandardItem {
  const char* prompt;
  const char* message;  // nullptr: a separator
};

// The head item gets a pop-up that shares this menu's colours and owner window. Each entry passes
// its message name as the image resource, and degrad is set, so without an image of that name the
// item gets hbitmap 1. The head is added only after its pop-up has been filled.
void add_standard(MenuData& m, const char* title, const std::vector<StandardItem>& items, bool mdi) {
  ItemPtr head = new_item(title);
  head->submenu = new_menu(true, false, m.colors, m.window);
  for (const StandardItem& s : items) {
    ItemPtr it = new_item(s.prompt ? s.prompt : "", {}, s.message ? s.message : "", true);
    // A null prompt marks the entry as a separator, which gets neither an action nor a
    // when-closure.
    it->separator = s.prompt == nullptr;
    if (s.message) {
      const std::string msg = s.message;
      const Value window = m.window;
      // The closure captures copies of the message and the window value. When mdi is set and there
      // is a main frame, only TILE and CASCADE act on it. Otherwise the message is sent to the
      // owner window, but only when that window is an object.
      it->action = native_block(([msg, window, mdi](Args&) {
        kit::Frame* f = kit::main_frame();
        if (mdi && f) {
          if (msg == "TILE") f->tile();
          else if (msg == "CASCADE") f->cascade();
        } else if (window.is_object()) {
          Args none;
          Value r;
          // The send result and its answer are both discarded.
          window.o()->send(msg, none, r);
        }
        return Value();
      }));
      if (mdi) {
        const bool next = msg == "NEXT";
        // NEXT is enabled only with at least two child windows, and every other MDI entry with at
        // least one. Without a main frame the count is zero, so all of them are disabled.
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

// Both Tile entries send TILE, so they behave identically.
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

// The clipboard is checked when ADDEDIT is sent, not each time the menu opens.
void add_edit(MenuData& m) {
  std::vector<StandardItem> items = {{"&Undo\tCtrl+Z", "UNDO"},
                                     {"&Redo\tCtrl+A", "REDO"},
                                     {nullptr, nullptr},
                                     {"Cu&t\tCtrl+X", "CUT"},
                                     {"&Copy\tCtrl+C", "COPY"}};
  // Paste is offered only when there is something to paste.
  if (kit::clipboard_has_content()) items.push_back({"&Paste\tCtrl+V", "PASTE"});
  // The remaining entries are appended after Paste, or after Copy when Paste was left out.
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

// m_ stays null until one of the maker messages runs.
class MenuObject : public xb::Object, public std::enable_shared_from_this<MenuObject> {
 public:
  explicit MenuObject(MenuPtr m) : m_(std::move(m)) {}
  std::string class_name() const override { return "TMENU"; }
  bool send(const std::string& msg, Args& a, Value& r) override;
  MenuPtr m_;
};

// One message sent to a menu: the object, its message and arguments, and
// where the answer goes.
struct MenuCall {
  // Every member is a reference, so a MenuCall is valid only for the duration of the single send
  // that builds it.
  MenuObject& object;
  const std::string& msg;
  Args& a;
  Value& r;
  MenuData& m() const { return *object.m_; }
  const Value& arg(size_t i) const { return xb::arg(a, i); }
  // Relies on the object being owned by a shared_ptr, as the objects made by menu_object are.
  Value self() const { return Value::object(object.shared_from_this()); }
};
using MenuHandler = void (*)(const MenuCall&);
using MenuHandlers = std::unordered_map<std::string_view, MenuHandler>;

// The messages that make the menu; every other one needs it made.
const MenuHandlers& menu_makers() {
  // NEW reads argument 0 as popup, 1 as the window, 2 through 9 as the eight colours and 10 as
  // menubar. NEWSYS reads argument 0 as the window and marks the menu as a system menu. Running a
  // maker again replaces the object's data with a fresh menu.
  static const MenuHandlers t = {
      {"NEW", [](const MenuCall& c) {
         c.object.m_ = new_menu(flag(c.arg(0), false), flag(c.arg(10), false), colors_from_args(c.a, 2), c.arg(1));
       }},
      {"NEWSYS", [](const MenuCall& c) { c.object.m_ = new_menu(true, false, default_menu_colors(), c.arg(0), true); }},
      // Menus come from scripts, never from resources: an empty pop-up.
      {"REDEFINE", [](const MenuCall& c) {
         // Argument 1 decides popup and defaults to true.
         c.object.m_ = new_menu(flag(c.arg(1), true), false, default_menu_colors());
       }},
  };
  return t;
}

// Answers an array of item objects, reusing each item's live object when it has one.
void answer_items(const MenuCall& c, const std::vector<ItemPtr>& items) {
  std::vector<Value> out;
  for (const ItemPtr& it : items) out.push_back(item_object(it));
  c.r = Value::array(std::move(out));
}

// ADD always appends. INSERT with a numeric position n of 1 or more inserts at index n-1, and
// insert_item appends when that is past the end. For example, INSERT(it, 1) puts the item first,
// while INSERT(it, 0) appends it. A value that is not an item inserts nothing and still answers
// self; only a cycle refusal raises an error.
void insert_message(const MenuCall& c) {
  MenuData& m = c.m();
  ItemPtr it = item_of(c.arg(0));
  const int pos = c.msg == "INSERT" && c.arg(1).is_num() ? static_cast<int>(c.arg(1).n()) : 0;
  if (it && !insert_item(m, it, pos >= 1 ? static_cast<size_t>(pos - 1) : m.items.size()))
    xb::throw_error(xb::EG_ARG, "Un menú no puede abrirse dentro de sí mismo", c.msg);
  c.r = c.self();
}

// Argument 0 is the row, 1 the column, 2 the window (NIL uses the menu's own) and 3 asks for the
// menu to be ended afterwards. The chosen identifier is not put into the answer.
void activate_message(const MenuCall& c) {
  MenuData& m = c.m();
  const Value window = c.arg(2).is_nil() ? m.window : c.arg(2);
  int x = 0, y = 0;
  screen_point(window, static_cast<int>(c.arg(0).n()), static_cast<int>(c.arg(1).n()), x, y);
  activate(m, x, y);
  // Ending the menu after the pop-up closes releases its items and its handle.
  if (flag(c.arg(3), false)) end_menu(m);
}

// Each line becomes a new item with the next identifier, appended after the existing items. An
// empty text adds nothing, text after the last newline still counts as a line, and "a\n\nb" adds a
// separator between its two items.
void load_message(const MenuCall& c) {
  const std::string t = text(c.arg(0));
  size_t start = 0;
  while (start < t.size()) {
    size_t nl = t.find('\n', start);
    if (nl == std::string::npos) nl = t.size();
    ItemPtr it = new_item("");
    load_item(*it, t.substr(start, nl - start));
    add_item(c.m(), it);
    start = nl + 1;
  }
  c.r = c.self();
}

void last_item_message(const MenuCall& c) {
  // Leaves the answer untouched when no item has been commanded yet.
  if (ItemPtr it = last_commanded()) c.r = item_object(it);
}

// The kit draws the menu anew each time it opens and highlights the item
// under the cursor itself: nothing is kept to refresh.
void nothing_to_do(const MenuCall&) {}

// Names with a leading underscore assign the value, and the same names without it read the value
// back.
const MenuHandlers& menu_messages() {
  static const MenuHandlers t = {
      {"HMENU", [](const MenuCall& c) { c.r = num(static_cast<double>(c.m().handle)); }},
      {"AITEMS", [](const MenuCall& c) { answer_items(c, c.m().items); }},
      {"OWND", [](const MenuCall& c) { c.r = c.m().window; }},
      {"_OWND", [](const MenuCall& c) { c.m().window = c.arg(0); }},
      {"LSYSMENU", [](const MenuCall& c) { c.r = Value::logical(c.m().sys_menu); }},
      {"LPOPUP", [](const MenuCall& c) { c.r = Value::logical(c.m().popup); }},
      {"NLEVEL", [](const MenuCall& c) { c.r = num(c.m().level); }},
      {"LMENUBAR", [](const MenuCall& c) { c.r = Value::logical(c.m().menubar); }},
      {"NHELPID", [](const MenuCall& c) { c.r = num(c.m().help_id); }},
      {"_NHELPID", [](const MenuCall& c) { c.m().help_id = static_cast<int>(c.arg(0).n()); }},
      {"CVARNAME", [](const MenuCall& c) { c.r = Value::str(c.m().var_name); }},
      {"_CVARNAME", [](const MenuCall& c) { c.m().var_name = text(c.arg(0)); }},
      {"L2007", [](const MenuCall& c) { c.r = Value::logical(c.m().l2007); }},
      {"_L2007", [](const MenuCall& c) { c.m().l2007 = c.arg(0).l(); }},
      {"OACCTABLE", [](const MenuCall& c) {
         // Answers only once the accelerators are attached and at least one exists; otherwise the
         // answer is left untouched.
         if (c.m().accelerators_attached && !c.m().accelerators.empty()) answer_items(c, c.m().accelerators);
       }},
      {"OMENUITEMPOPUP", [](const MenuCall& c) {
         // The item chosen in the pop-up that is still waiting to run after it closes.
         if (c.m().kept) c.r = item_object(c.m().kept);
       }},
      {"APROPERTIES", [](const MenuCall& c) { c.r = text_array(kMenuProperties); }},
      {"OLASTITEM", last_item_message},
      {"LASTITEM", last_item_message},
      {"ADD", insert_message},
      {"INSERT", insert_message},
      {"ADDMDI", [](const MenuCall& c) { add_mdi(c.m()); }},
      {"ADDHELP", [](const MenuCall& c) { add_help(c.m()); }},
      {"ADDEDIT", [](const MenuCall& c) { add_edit(c.m()); }},
      {"ADDFILE", [](const MenuCall& c) { add_file(c.m()); }},
      {"INITIATE", [](const MenuCall& c) { initiate(c.m()); }},
      {"COMMAND", [](const MenuCall& c) { c.r = Value::logical(command(c.m(), static_cast<int>(c.arg(0).n()))); }},
      {"GETMENUITEM", [](const MenuCall& c) {
         // Searches sub-menus too, not just the menu's own items.
         if (ItemPtr it = find_item(c.m(), static_cast<int>(c.arg(0).n()))) c.r = item_object(it);
       }},
      {"GETPOPUP", [](const MenuCall& c) {
         // Only the direct items' sub-menus are checked, one level deep. The menu's own handle is
         // tested last, so it wins.
         const long handle = static_cast<long>(c.arg(0).n());
         for (const ItemPtr& it : c.m().items)
           if (it->submenu && it->submenu->handle == handle) c.r = menu_object(it->submenu);
         if (c.m().handle == handle) c.r = c.self();
       }},
      {"GETSUBMENU", [](const MenuCall& c) {
         // Positions here count from 1, unlike the routines' GETSUBMENU, which counts from 0.
         const int pos = static_cast<int>(c.arg(0).n());
         const auto& items = c.m().items;
         if (pos >= 1 && pos <= static_cast<int>(items.size()) && items[pos - 1]->submenu)
           c.r = menu_object(items[pos - 1]->submenu);
       }},
      {"ACTIVATE", activate_message},
      {"DELITEMS", [](const MenuCall& c) { c.m().items.clear(); }},
      {"REFRESH", nothing_to_do},
      {"RESET", nothing_to_do},
      {"HELPTOPIC", nothing_to_do},
      {"HILITE", nothing_to_do},
      {"UNHILITE", nothing_to_do},
      {"DISABLE", [](const MenuCall& c) {
         // Only the direct items change; items inside sub-menus keep their state.
         for (const ItemPtr& it : c.m().items) it->active = false;
       }},
      {"ENABLE", [](const MenuCall& c) {
         for (const ItemPtr& it : c.m().items) it->active = true;
       }},
      {"END", [](const MenuCall& c) { end_menu(c.m()); }},
      {"DESTROY", [](const MenuCall& c) { end_menu(c.m()); }},
      {"SAVE", [](const MenuCall& c) {
         // Writes one line per direct item; sub-menus are not written.
         std::string out;
         for (const ItemPtr& it : c.m().items) out += save_item(*it);
         c.r = Value::str(out);
       }},
      {"LOAD", load_message},
  };
  return t;
}

// The colours answer by name (NCLRTEXT) and are set through _NCLRTEXT.
bool color_message(const MenuCall& c) {
  // The value set is converted from an RGB number, and a non-numeric argument keeps the colour.
  // The answer is still the argument as given, so _NCLRTEXT with NIL leaves the text colour and
  // answers NIL.
  MenuColors& colors = c.m().colors;
  if (kit::Color* color = color_member(colors, c.msg)) {
    c.r = color_value(*color);
    return true;
  }
  if (c.msg.size() > 1 && c.msg[0] == '_')
    if (kit::Color* color = color_member(colors, c.msg.substr(1))) {
      *color = color_arg(c.arg(0), *color);
      c.r = c.arg(0);
      return true;
    }
  return false;
}

// Maker messages are tried first because they are the only ones allowed before the menu exists.
// After one runs, the new menu's back-pointer is set to this object and the object answers itself.
// A false result tells the caller that the message is unknown.
bool MenuObject::send(const std::string& msg, Args& a, Value& r) {
  const MenuCall call{*this, msg, a, r};
  if (auto maker = menu_makers().find(msg); maker != menu_makers().end()) {
    maker->second(call);
    m_->object = shared_from_this();
    r = call.self();
    return true;
  }
  // Every non-maker message needs the menu to exist first, or an error is raised.
  if (!m_) xb::throw_error(xb::EG_NOMETHOD, "El menú no ha sido creado (falta New)", msg);
  if (color_message(call)) return true;
  auto handler = menu_messages().find(msg);
  if (handler == menu_messages().end()) return false;
  handler->second(call);
  return true;
}

// it_ stays null until NEW or REDEFINE runs.
class ItemObject : public xb::Object, public std::enable_shared_from_this<ItemObject> {
 public:
  explicit ItemObject(ItemPtr it) : it_(std::move(it)) {}
  std::string class_name() const override { return "TMENUITEM"; }
  bool send(const std::string& msg, Args& a, Value& r) override;
  ItemPtr it_;
};

bool ItemObject::send(const std::string& msg, Args& a, Value& r) {
  const Value& a0 = xb::arg(a, 0);
  // Both messages build the item from the same arguments that MENUADDITEM takes, replacing any
  // earlier data.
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
    // Answers the sub-menu object when there is one, and the action closure otherwise.
    r = it.submenu ? menu_object(it.submenu) : it.action;
  } else if (msg == "_BACTION") {
    // Only an object can be taken as a sub-menu; a number is stored as the action. The cycle check
    // covers only the menu that currently holds the item. Assigning an action leaves any sub-menu
    // in place, so BACTION keeps answering the sub-menu.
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
    // SETCHECK with no logical argument checks the item.
    it.checked = flag(a0, true);
  } else if (msg == "LHELP") {
    r = Value::logical(it.help);
  } else if (msg == "LDEGRAD") {
    r = Value::logical(it.degrad);
  } else if (msg == "LSEPARATOR") {
    r = Value::logical(it.separator);
  } else if (msg == "OMENU") {
    // Answers nothing once the holding menu is gone.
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
    // Only the image is dropped; the item stays in its menu.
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
    // Counts from 1; an out-of-range number leaves the answer untouched.
    if (n >= 1 && n <= static_cast<int>(kItemProperties.size())) r = Value::str(kItemProperties[n - 1]);
  } else if (msg == "EVENT") {
    const int n = static_cast<int>(a0.n());
    if (n >= 1 && n <= static_cast<int>(kItemEvents.size())) r = Value::str(kItemEvents[n - 1]);
  } else if (msg == "SAVE") {
    r = Value::str(save_item(it));
  } else if (msg == "LOAD") {
    // Reads the tab-separated fields as load_item does, which never touches the identifier.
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
  // A null menu gives a new empty object on every call, which is how TMENU() starts a TMenu():New
  // chain.
  if (menu)
    if (auto o = menu->object.lock()) return Value::object(o);
  // Records the new object in the data, so later lookups return the same object while it lives.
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
  // Numbers are looked up as menu handles; an object of any other class gives nullptr.
  if (v.is_num()) return menu_by_handle(static_cast<long>(v.n()));
  if (!v.is_object()) return nullptr;
  auto* m = dynamic_cast<MenuObject*>(v.o().get());
  return m ? m->m_ : nullptr;
}

ItemPtr item_of(const xb::Value& v) {
  // Numbers are looked up as item identifiers in any live menu.
  if (v.is_num()) return item_by_id(static_cast<int>(v.n()));
  if (!v.is_object()) return nullptr;
  auto* i = dynamic_cast<ItemObject*>(v.o().get());
  return i ? i->it_ : nullptr;
}

MenuColors colors_from_args(const xb::Args& a, size_t first) {
  MenuColors c = default_menu_colors();
  // The order here matches the order of the NCLR names. For example, MENUBEGIN passes first = 3,
  // so its colours come from arguments 3 to 10, and TMenu:New passes 2.
  kit::Color* order[] = {&c.menu,       &c.text,          &c.band_right,  &c.band_left,
                         &c.hilite_top, &c.hilite_bottom, &c.hilite_text, &c.hilite_border};
  for (size_t i = 0; i < 8; ++i) *order[i] = color_arg(xb::arg(a, first + i), *order[i]);
  return c;
}

// Argument positions: 0 prompt, 1 message, 2 checked, 3 active, 4 action, 5 bitmap file, 6
// resource, 8 second action, 9 vk_state, 10 virt_key, 11 help, 12 help_id, 13 when, 14 break, 16
// separator.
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
  // An empty prompt always makes a separator, whatever argument 16 says.
  it->separator = prompt.empty() || flag(xb::arg(a, 16), false);
  // A separator's when-closure always says no.
  if (it->separator)
    it->when = native_block(([](Args&) { return Value::logical(false); }));
  return it;
}

// The row is added to y and the column to x, measured from the top-left of the dialog's geometry,
// or of the main frame. With neither, the point is measured from (0, 0). For example, a dialog at
// (100, 50) with row 10 and column 20 gives x=120 and y=60.
void screen_point(const xb::Value& window, int row, int column, int& x, int& y) {
  kit::Rect at{};
  if (kit::Dialog* d = dialog_in(window)) at = d->geometry();
  else if (kit::Frame* f = kit::main_frame()) at = f->geometry();
  x = at.x + column;
  y = at.y + row;
}

}  // namespace ui
