#include "ui/code_table_editor.h"

#include <algorithm>

#include "dbf/workareas.h"
#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "kit/work_area_source.h"
#include "ui/expression_column.h"
#include "ui/data_grid_object.h"
#include "ui/objects.h"
#include "ui/oem.h"
#include "ui/pick_list.h"
#include "ui/registration.h"
#include "ui/table_pick_source.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

using xb::Value;

const std::vector<Value>& items(const Value& v) {
  static const std::vector<Value> none;
  return v.is_array() ? v.a()->items : none;
}

Value item(const Value& v, size_t i) {
  const auto& it = items(v);
  return i < it.size() ? it[i] : Value();
}

std::string text(const Value& v) { return v.is_str() ? v.s() : std::string(); }

bool contains_ci(const std::string& hay, const char* needle) {
  return xb::upper_text(hay).find(needle) != std::string::npos;
}

uint64_t append_row(int area) {
  dbf::WorkArea* a = dbf::workareas().area(area);
  dbf::AreaSelect here(dbf::workareas(), area);
  if (!a || !a->append_blank()) return 0;
  const uint32_t rec = a->recno();
  a->commit();
  a->unlock_record(rec);
  return rec;
}

}  // namespace

kit::GridColumn grid_editor_column(const Value& spec, const std::string& editor_alias) {
  std::string field = xb::upper_text(xb::alltrim_text(text(item(spec, 2))));
  std::string alias;
  if (const size_t arrow = field.find("->"); arrow != std::string::npos) {
    alias = xb::alltrim_text(field.substr(0, arrow));
    field = xb::alltrim_text(field.substr(arrow + 2));
    if (alias == xb::upper_text(xb::alltrim_text(editor_alias))) alias.clear();
  }
  const std::string var = "M" + field;
  const std::string valid = xb::alltrim_text(text(item(spec, 5)));
  kit::GridColumn c = kit::field_column(field, OEMTOANSI(text(item(spec, 1))));
  if (!alias.empty()) {
    // A field of another table: shown through its alias, not written here.
    c.data = [expr = alias + "->" + field] { return xb::eval(expr); };
    c.editable = false;
  }
  c.width = item(spec, 3).is_num() ? static_cast<int>(item(spec, 3).n()) : 0;
  if (!text(item(spec, 4)).empty()) c.picture = text(item(spec, 4));
  c.cargo = Value::str(var);
  if (c.data && c.data().is_num()) c.align = kit::Align::Right;
  if (c.editable && c.assign) {
    const auto write = c.assign;
    if (contains_ci(valid, "_F4")) {
      c.lookup = [var, valid](const std::string& typed) {
        xb::set_var(var, Value::str(typed));
        xb::eval(valid);
        const Value back = xb::get_var(var);
        return back.is_str() ? back.s() : typed;
      };
      c.valid = [var, valid](const Value& v) {
        xb::set_var(var, v);
        xb::eval(valid);
        const Value back = xb::get_var(var);
        return !(back.is_str() ? xb::alltrim_text(back.s()).empty() : back.is_nil());
      };
      // What the lookup left in the variable is what gets written.
      c.assign = [var, write](const Value&) { return write(xb::get_var(var)); };
    } else if (contains_ci(valid, "_FSETDAT")) {
      for (const Value& choice : items(xb::get_var("ATIPOSBOD"))) c.choices.push_back(text(choice));
    } else if (!valid.empty()) {
      c.valid = [var, valid](const Value& v) {
        xb::set_var(var, v);
        const Value ok = xb::eval(valid);
        return !ok.is_logical() || ok.l();
      };
    }
  }
  return c;
}

CodeTableLayout code_table_layout(int sum_of_widths) {
  CodeTableLayout l;
  l.w = (sum_of_widths * 9) / 2 + 10;
  l.dialog_w = 520;
  l.grid_h = 170;
  if (l.w < 220) {
    l.dialog_w = (l.w + 60) * 2;
    l.grid_h = 197;
    l.buttons_right = true;
    l.grid_w = l.w * 2;
  } else if (l.w > 260) {
    l.dialog_w = l.w * 2;
    l.grid_w = l.dialog_w - 16;
  } else {
    l.grid_w = l.dialog_w - 16;
  }
  // Units to pixels; the grid leaves room in the 400 pixels for the
  // buttons below it, or for a margin when they stand beside it.
  l.grid_h = l.buttons_right ? l.dialog_h - 16 : l.grid_h * 2;
  return l;
}

namespace {

// The variables the editor's callers read or hook: a fresh record-image
// index and picture, and the closure run when it closes.
void declare_editor_variables() {
  xb::declare_private("I", Value::integer(1));
  xb::declare_private("VL");
  xb::declare_private("MLAVARTRA", Value::str(""));
  if (!xb::var_exists("_ME")) xb::declare_public("_ME", Value(), true);
  if (!xb::var_exists("BACCSLEDT3"))
    xb::declare_public("BACCSLEDT3", native_block([](xb::Args&) { return Value::logical(true); }), true);
}

// Lavender cells, white headings (the order's in red), the current cell on
// green.
kit::GridLook editor_look() {
  kit::GridLook look;
  look.cell = {kit::rgb(0, 0, 0), kit::rgb(238, 238, 255)};
  look.header = {kit::rgb(255, 255, 255), kit::rgb(255, 255, 255), kit::rgb(0, 0, 0)};
  look.order_header = {kit::rgb(255, 255, 255), kit::rgb(255, 0, 0), kit::rgb(0, 0, 0)};
  look.focused = {kit::rgb(0, 0, 0), kit::rgb(0, 255, 0)};
  look.selected = {kit::rgb(0, 0, 0), kit::rgb(255, 255, 255), kit::rgb(0, 228, 0)};
  look.unfocused_selected = look.selected;
  look.lines = kit::rgb(0, 228, 0);
  look.row_extra = 4;
  look.header_extra = 14;
  return look;
}

int sum_of_widths(const Value& edc) {
  int sum = 0;
  for (const Value& spec : items(edc)) sum += item(spec, 3).is_num() ? static_cast<int>(item(spec, 3).n()) : 0;
  return sum;
}

// The grid's columns from EDC; returns each column's record-image variable
// in column order, for the grid object scripts reach.
std::vector<std::string> add_editor_columns(kit::DataGrid& grid, const Value& edc, dbf::WorkArea& area) {
  std::vector<std::string> column_vars;
  dbf::AreaSelect here(dbf::workareas(), area.number());
  for (const Value& spec : items(edc)) {
    kit::GridColumn c = grid_editor_column(spec, area.alias());
    column_vars.push_back(c.cargo.is_str() ? c.cargo.s() : std::string());
    grid.column(std::move(c));
  }
  return column_vars;
}

// The grid's own add and delete, used when the caller defines no routine
// of its own for them.
void wire_row_edits(kit::DataGrid& grid, int area) {
  grid.on_append([area] { return append_row(area); }).append_below(true);
  grid.on_delete([area] {
    dbf::WorkArea* w = dbf::workareas().area(area);
    const uint32_t rec = w->recno();
    if (!w->lock_record(rec)) {
      kit::msg_alert("Fichero no disponible");
      return;
    }
    w->delete_record();
    w->commit();
    w->unlock_record(rec);
  });
}

// The editor's buttons and what each does. A routine the caller defines
// by name (AGREGAREC, MODIFREC, BORRAREC2) replaces the grid's own action,
// and runs with the editor's work area selected.
class EditorButtons {
 public:
  // `fields` and `titles` are the search's columns as the editor opened.
  EditorButtons(kit::Dialog& dlg, kit::DataGrid& grid, int area, Value object, Value fields, Value titles)
      : dlg_(dlg), grid_(grid), area_(area), object_(std::move(object)), fields_(std::move(fields)),
        titles_(std::move(titles)) {}

  // Adds the buttons in a row under the grid, or in a column beside it.
  void add(const CodeTableLayout& l) {
    struct Btn {
      int id;
      const char* caption;
      void (EditorButtons::*act)();
    };
    static constexpr Btn kButtons[] = {
        {1, "&Incluir", &EditorButtons::include},   {2, "&Modificar", &EditorButtons::modify},
        {3, "&Eliminar", &EditorButtons::remove},   {4, "&Buscar", &EditorButtons::search},
        {5, "&Terminar", &EditorButtons::finish},
    };
    for (size_t i = 0; i < std::size(kButtons); ++i) {
      const int n = static_cast<int>(i);
      const auto act = kButtons[i].act;
      kit::Button b = dlg_.button(kButtons[i].id, kButtons[i].caption, [this, act] {
        (this->*act)();
        if (!closing_) grid_.set_focus();
      });
      b.place(8 + n * 98, 364, 90, 26);
      if (l.buttons_right) b.move(16 + l.grid_w, 8 + n * 34, 90, 26);
    }
  }

  // Only Terminar closes the editor.
  bool closing() const { return closing_; }

 private:
  void in_area(const std::function<void()>& fn) const {
    dbf::AreaSelect here(dbf::workareas(), area_);
    fn();
  }
  void by_name_or(const char* name, const std::function<void()>& otherwise) const {
    if (xb::function_exists(name)) in_area([&] { xb::call_function(name, {object_}); });
    else otherwise();
  }

  void include() {
    if (xb::function_exists("INIC_VAR")) in_area([] { xb::call_function("INIC_VAR"); });
    by_name_or("AGREGAREC", [&] {
      grid_.go_bottom();
      grid_.append();
    });
  }
  void modify() {
    if (xb::function_exists("IGUAL_VAR")) {
      // IGUAL_VAR loads the record image whole, not through the grid object.
      const Value me = xb::get_var("_ME");
      xb::set_var("_ME", Value());
      in_area([] { xb::call_function("IGUAL_VAR"); });
      xb::set_var("_ME", me);
    }
    by_name_or("MODIFREC", [&] { grid_.open_editor(grid_.focused_column()); });
  }
  void remove() {
    by_name_or("BORRAREC2", [&] { grid_.delete_current(); });
  }
  void search() {
    std::vector<std::string> exprs, heads;
    for (const Value& f : items(fields_)) exprs.push_back(text(f));
    for (const Value& t : items(titles_)) heads.push_back(text(t));
    in_area([&] {
      if (auto src = make_table_pick_source(exprs)) BUSCA1(*src, heads);
    });
    grid_.follow_source();
  }
  void finish() {
    const Value done = xb::get_var("BACCSLEDT3");
    if (done.is_block()) {
      xb::Args none;
      done.b()->call(none);
    }
    xb::set_var("LSALIR", Value::logical(true));
    closing_ = true;
    dlg_.end(1);
  }

  kit::Dialog& dlg_;
  kit::DataGrid& grid_;
  const int area_;
  const Value object_;
  const Value fields_, titles_;
  bool closing_ = false;
};

}  // namespace

void ZQEDCTRA3(const std::string& title) {
  declare_editor_variables();
  const Value fields = xb::get_var("AFLBUSEDT3"), titles = xb::get_var("ATFLBSEDT3");
  if (items(fields).empty() || items(titles).empty()) {
    kit::msg_info(kNeedSearchFields);
    return;
  }
  dbf::WorkArea* a = dbf::workareas().current();
  if (!a) xb::throw_error(xb::EG_NOTABLE, "No hay tabla abierta para editar", "ZQEDCTRA3");
  const int area = a->number();
  xb::declare_public("LEDCTRAVS", Value::logical(true), true);
  const Value f4 = xb::set_key(xb::K_F4, Value());
  struct Restore {
    Value f4;
    ~Restore() {
      xb::set_var("LEDCTRAVS", Value::logical(false));
      xb::set_key(xb::K_F4, f4);
    }
  } restore{f4};

  const Value edc = xb::get_var("EDC");
  const CodeTableLayout l = code_table_layout(sum_of_widths(edc));
  kit::WorkAreaSource source(area);
  kit::Dialog dlg("ZQEDCTRA3", OEMTOANSI(title));
  dlg.set_font("MS Sans Serif", 8);
  // The layout is designed for the usual table, buttons in a row under the
  // grid, 520 pixels wide; a wider table widens it, and a narrow one puts
  // the buttons in a column beside the grid.
  dlg.default_size(520, 400);
  kit::DataGrid grid = dlg.data_grid(101);
  grid.place(8, 8, 504, 340);
  grid.bind(source);
  const std::vector<std::string> column_vars = add_editor_columns(grid, edc, *a);
  grid.look(editor_look());
  wire_row_edits(grid, area);
  const DataGridLease lease(grid, area);
  const Value object = lease.object();
  grid_state_of(object)->column_vars = column_vars;
  xb::declare_public("OBRWEDCTR3", object, true);

  EditorButtons buttons(dlg, grid, area, object, fields, titles);
  buttons.add(l);
  const kit::Rect designed = dlg.geometry();
  if (l.buttons_right) {
    dlg.set_size(l.dialog_w, l.dialog_h);
    grid.move(8, 8, l.grid_w, l.grid_h);
  } else {
    grid.follow_resize(true, false);
    dlg.grow(l.dialog_w - designed.w, 0);
  }
  dlg.valid([&] { return buttons.closing(); });
  dlg.on_init([&] { grid.set_focus(); });
  dlg.activate();
  xb::set_var("OBRWEDCTR3", Value());
}

void register_code_table_editor_functions() {
  xb::register_functions({
      {"ZQEDCTRA3", [](xb::Args& a) { ZQEDCTRA3(text(xb::arg(a, 0))); return Value(); }},
  });
}

}  // namespace ui
