/*
 * Reads the menu table, sorts its rows by POSITION and builds the frame's menu bar from them in
 * ACTIVAMENU, keeping a stack of open submenus as start and end rows arrive. Each item row gets
 * its action compiled once, a click handler that checks the called routine is registered before
 * running the action under run_handled, and a cargo from right_digit. The items live in the static
 * list built_items, which MenuItemObject reads by index so scripts can query or toggle them
 * through OITEM. After building, items with cargo 0 are disabled, and OITEM, AMENUS, AELMENU and
 * LDISABLPUCP are declared; published_menu_entries reads AELMENU back.
 */
#include "shell/menu_table.h"

#include <algorithm>

#include "dbf/workareas.h"
#include "shell/missing_option.h"
#include "shell/rights.h"
#include "ui/main_window.h"
#include "xbase/error.h"
#include "xbase/std_strings.h"
#include "xbase/functions.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"

namespace shell {

namespace {

// Only the first "&" goes, so "&&Ventas" becomes "&Ventas"; AELMENU and menu_entries use this
// form.
std::string without_first_amp(const std::string& s) {
  std::string t = s;
  size_t amp = t.find('&');
  if (amp != std::string::npos) t.erase(amp, 1);
  return t;
}

// OITEM's slots hold these: the item as scripts see it.
class MenuItemObject : public xb::Object {
 public:
  // The object holds only a position in built_items, so after ACTIVAMENU clears and refills the
  // list it answers for whatever item now sits at that index, or for nothing when the index is
  // past the end.
  explicit MenuItemObject(size_t index) : index_(index) {}
  std::string class_name() const override { return "TMENUITEM"; }
  // Returns false for an unknown message or an index past the end. ENABLE turns the item on only
  // when its cargo is nonzero, so an item disabled by the user's rights stays off unless a script
  // first sets _CARGO to a nonzero value.
  bool send(const std::string& message, xb::Args& args, xb::Value& result) override {
    auto& items = built_items();
    if (index_ >= items.size()) return false;
    BuiltItem& it = items[index_];
    if (message == "CPROMPT" || message == "CCAPTION") result = xb::Value::str(it.text);
    else if (message == "CARGO") result = xb::Value::integer(it.cargo);
    else if (message == "LACTIVE") result = xb::Value::logical(it.item.enabled());
    else if (message == "ENABLE") it.item.enable(it.cargo != 0);
    else if (message == "DISABLE") it.item.enable(false);
    else if (message == "_CARGO") it.cargo = static_cast<int>(xb::arg(args, 0).n());
    else return false;
    return true;
  }

 private:
  size_t index_;
};

// An empty action gives no block, so choosing the item does nothing. Text starting with "{" is
// evaluated and must yield a block, otherwise an error is raised; any other text is compiled as an
// expression.
xb::BlockPtr compile_action(const std::string& text) {
  const std::string t = xb::alltrim_text(text);
  if (t.empty()) return nullptr;
  if (t[0] == '{') {
    xb::Value v = xb::eval(t);
    if (v.is_block()) return v.b();
    xb::throw_error(0, "La acción del menú no es un bloque de código: " + t, "ACTIVAMENU");
  }
  return xb::compile_block(t);
}

}  // namespace

// Each part is cut or space-padded to its width: MEN_H "1", MEN_V "2", TIP_MEN "A", NUM_MEN "3"
// give "1 2 A3 ", always 7 characters.
std::string MenuRow::code() const {
  auto pad = [](std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
  };
  return pad(men_h, 2) + pad(men_v, 2) + pad(tip_men, 1) + pad(num_men, 2);
}

std::vector<MenuRow> read_menu_rows(const std::string& path) {
  std::vector<MenuRow> rows;
  try {
    dbf::WorkAreas areas;
    dbf::WorkArea& wa = areas.open(path, "ZQMENU", {false, true, true});
    // A missing column has index -1, and its getter returns an empty Value instead of failing, so
    // a table without that column still loads.
    auto field = [&wa](const char* name) {
      int i = wa.field_index(name);
      return [&wa, i]() { return i >= 0 ? wa.get(i) : xb::Value(); };
    };
    auto position = field("POSITION"), type = field("TYPE"), text = field("TEXT"), msg = field("MSG"),
         resource = field("RESOURCE"), action = field("ACTION"), mnu = field("MNU"), men_h = field("MEN_H"),
         men_v = field("MEN_V"), tip = field("TIP_MEN"), num = field("NUM_MEN"), nvec = field("N_VEC");
    for (wa.go_top(); !wa.eof(); wa.skip(1)) {
      if (wa.deleted()) continue;
      MenuRow r;
      xb::Value p = position();
      // POSITION may be stored as text or as a number; text is parsed with atof, so "12.5" sorts
      // as 12.5 and non-numeric text as 0.
      r.position = p.is_str() ? std::atof(p.s().c_str()) : p.n();
      const std::string t = xb::alltrim_text(type().s());
      r.type = t.empty() ? ' ' : t[0];
      r.text = xb::alltrim_text(text().s());
      r.msg = xb::alltrim_text(msg().s());
      r.resource = xb::alltrim_text(resource().s());
      r.action = xb::alltrim_text(action().s());
      r.mnu = xb::alltrim_text(mnu().s());
      r.men_h = xb::alltrim_text(men_h().s());
      r.men_v = xb::alltrim_text(men_v().s());
      r.tip_men = xb::alltrim_text(tip().s());
      r.num_men = xb::alltrim_text(num().s());
      r.n_vec = xb::alltrim_text(nvec().s());
      rows.push_back(std::move(r));
    }
  } catch (const xb::XbError&) {
    throw;
  } catch (const std::exception& e) {
    xb::throw_error(0, "No se pudo leer la tabla del menú " + path + ": " + e.what(), "ACTIVAMENU");
  }
  // The sort is stable, so rows with equal POSITION keep their file order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const MenuRow& a, const MenuRow& b) { return a.position < b.position; });
  return rows;
}

std::vector<MenuEntry> menu_entries(const std::vector<MenuRow>& rows) {
  std::vector<MenuEntry> out;
  for (const MenuRow& r : rows)
    if (r.type == '1') out.push_back({without_first_amp(r.text), r.code(), r.n_vec});
  return out;
}

// Elements that are not arrays of at least three values are skipped. Text and code are taken as
// stored; only n_vec is trimmed.
std::vector<MenuEntry> published_menu_entries() {
  std::vector<MenuEntry> out;
  xb::Value a = xb::get_var("AELMENU");
  if (!a.is_array()) return out;
  for (const xb::Value& e : a.a()->items) {
    if (!e.is_array() || e.a()->items.size() < 3) continue;
    const auto& v = e.a()->items;
    out.push_back({v[0].s(), v[1].s(), xb::alltrim_text(v[2].s())});
  }
  return out;
}

std::vector<BuiltItem>& built_items() {
  static std::vector<BuiltItem> items;
  return items;
}

// Loops until fn returns or the handler answers anything but Retry. Exceptions other than XbError
// are not caught and leave the loop.
void run_handled(const std::function<void()>& fn) {
  for (;;) {
    try {
      fn();
      return;
    } catch (const xb::XbError& e) {
      if (xb::raise(*e.error()) != xb::ErrorAction::Retry) return;
    }
  }
}

std::vector<BuiltItem>& ACTIVAMENU(kit::Frame& frame) {
  auto& items = built_items();
  items.clear();
  const std::vector<MenuRow> rows = read_menu_rows(xb::resolve_path(kMenuTable));
  const xb::Value prior = xb::get_var("G_PRIOR");

  // OITEM has a fixed 500 slots, and slots past the last item keep empty Values; AMENUS and
  // AELMENU grow by one entry per item.
  std::vector<xb::Value> oitem(kMaxMenuItems), amenus, aelmenu;
  struct Open {
    kit::Menu menu;
    int items = 0;
  };
  // The bottom of the stack is the menu bar and is never popped, because an end row pops only
  // while a submenu is open. An unmatched end row is ignored, and a submenu left open simply ends
  // with the table.
  std::vector<Open> stack{{frame.menu_bar(), 0}};
  bool period_disabled = false;
  for (const MenuRow& r : rows) {
    switch (r.type) {
      case '0':
        // The new submenu counts as an item of its parent, so a parent holding only submenus is
        // not disabled when it closes.
        stack.back().items++;
        stack.push_back({stack.back().menu.popup(r.text), 0});
        break;
      case '3':
        if (stack.size() > 1) {
          // A submenu with nothing in it yet (options still to come) stays
          // visible but cannot open.
          if (stack.back().items == 0) stack.back().menu.enable(false);
          stack.pop_back();
        }
        break;
      case '2':
        stack.back().menu.separator();
        break;
      case '1': {
        // Items past the 500th are skipped entirely: they get no menu entry and no OITEM slot.
        if (items.size() >= static_cast<size_t>(kMaxMenuItems)) break;
        xb::BlockPtr action = compile_action(r.action);
        // Copies are captured by value because the rows are destroyed when ACTIVAMENU returns,
        // while the handler runs later on each click.
        const std::string mnu = r.mnu, text = r.text, routine = called_routine(r.action);
        kit::MenuItem mi = stack.back().menu.item(
            r.text,
            [action, mnu, text, routine] {
              // The last menu id is recorded before anything else, even for an option that turns
              // out to be unavailable.
              ui::set_last_menu_id(mnu);
              // An option of an area still to come says so in the user's words.
              if (!routine.empty() && !xb::function_exists(routine)) {
                tell_option_unavailable(text, routine);
                return;
              }
              if (action) run_handled([&] {
                  xb::Args none;
                  action->call(none);
                });
            },
            r.msg, r.resource);
        stack.back().items++;
        // NUM_MEN is read with atoi, so a non-numeric value is passed as 0.
        const int cargo = right_digit(prior, r.n_vec, std::atoi(r.num_men.c_str()));
        items.push_back({mi, cargo, r.text, r.mnu});
        // The item's index in built_items is also its OITEM slot, and this is what MenuItemObject
        // stores.
        const size_t index = items.size() - 1;
        xb::Value obj = xb::Value::object(std::make_shared<MenuItemObject>(index));
        oitem[index] = obj;
        amenus.push_back(xb::Value::array({obj, xb::Value::str(r.mnu)}));
        aelmenu.push_back(xb::Value::array(
            {xb::Value::str(without_first_amp(r.text)), xb::Value::str(r.code()), xb::Value::str(r.n_vec)}));
        break;
      }
      default:
        break;
    }
  }
  // Disabling waits until every row is built. LDISABLPUCP is set only when a disabled item's text
  // is exactly "Cambio de &Período".
  for (BuiltItem& it : items)
    if (it.cargo == 0) {
      it.item.enable(false);
      if (it.text == "Cambio de &Período") period_disabled = true;
    }
  xb::declare_public("OITEM", xb::Value::array(std::move(oitem)), true);
  xb::declare_public("AMENUS", xb::Value::array(std::move(amenus)), true);
  xb::declare_public("AELMENU", xb::Value::array(std::move(aelmenu)), true);
  xb::declare_public("LDISABLPUCP", xb::Value::logical(period_disabled), true);
  return items;
}

}  // namespace shell
