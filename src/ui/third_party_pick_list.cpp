#include "ui/third_party_pick_list.h"

#include <algorithm>

#include "dbf/workareas.h"
#include "kit/desktop.h"
#include "kit/dialog.h"
#include "kit/work_area_source.h"
#include "ui/contained_search.h"
#include "ui/data_grid_object.h"
#include "ui/grid_stabilise.h"
#include "ui/missing_routine.h"
#include "ui/pick_columns.h"
#include "ui/record_pick_list.h"
#include "ui/registration.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"
#include "xbase/references.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

using xb::Value;

constexpr long kFieldSearchLimit = 1000000;

// Pale grey cells; the heading of the controlling order's column in green
// on rose-to-black, the other headings black on white-to-blue.
kit::GridLook third_party_look() {
  kit::GridLook look;
  const kit::GridLook kit_default;
  look.cell = {kit::rgb(0, 0, 0), kit::rgb(245, 245, 245)};
  look.header = {kit::rgb(0, 0, 0), kit::rgb(255, 255, 255), kit::rgb(50, 50, 255)};
  look.order_header = {kit::rgb(50, 255, 50), kit::rgb(255, 150, 150), kit::rgb(25, 25, 25)};
  look.focused = {kit::rgb(0, 0, 0), kit::rgb(0, 228, 0)};
  look.selected = {kit::rgb(0, 0, 0), kit::rgb(200, 240, 200)};
  look.lines = kit::rgb(190, 190, 190);
  look.row_extra = kit_default.row_extra + 1;
  look.header_extra = kit_default.header_extra + 10;
  return look;
}

// Columns 1 to 5 stand for the index orders of the same numbers.
constexpr int kOrderColumns = 5;

std::string current_key_expression(dbf::WorkArea& area) {
  dbf::AreaSelect here(dbf::workareas(), area.number());
  const Value key = xb::call_function("ORDKEY");
  return key.is_str() ? xb::upper_text(key.s()) : std::string();
}

// The list is laid out for narrow columns; the customers' and suppliers'
// columns (account, key, name, tax number, balance) would need a sideways
// scroll to reach the last two. The grid widens to show them all (up to
// the screen's width), the search text with it; the buttons keep to the
// right edge.
void widen_to_columns(kit::Dialog& dlg, kit::DataGrid grid) {
  const kit::DesktopArea screen = kit::desktop_area();
  const int room = (screen.right - screen.left) - dlg.geometry().w - 40;
  const int extra = std::min(grid.width_for_columns() - grid.geometry().w, room);
  if (extra <= 0) return;
  grid.follow_resize(true, false);
  dlg.item(104).follow_resize(true, false);  // the text to search, its button beside it
  for (int id : {1, 2, 105}) dlg.item(id).follow_resize(false, false, true, false);
  dlg.grow(extra, 0);
}

}  // namespace

void ORDENINDICES(kit::DataGrid grid, dbf::WorkArea& area, int n) {
  {
    dbf::AreaSelect here(dbf::workareas(), area.number());
    // The table's filter stays: it is set again from its text.
    const std::string filter = area.filter_text();
    if (!filter.empty()) area.set_filter(xb::compile_block(filter), filter);
    area.set_order(n);
    area.go_top();
  }
  grid.go_top();
  grid.set_focus();
}

bool BUSCATERCEROS(const std::string& text, int combo, int option, kit::DataGrid grid, dbf::WorkArea& area,
                   const std::vector<std::string>& fields) {
  const std::string wanted = xb::upper_text(xb::alltrim_text(text));
  if (wanted.empty()) return false;
  grid.to_current();
  bool found = false;
  if (option == 1) {
    std::string key = wanted;
    if (current_key_expression(area).rfind("APLICA+CODCONT", 0) == 0) {
      const int f = area.field_index("APLICA");
      if (f >= 0 && !area.eof()) key = area.get(f).s() + key;
    }
    found = seek_prefix(area, key);
  } else if (combo >= 1 && combo <= static_cast<int>(fields.size())) {
    found = find_containing(area, fields[static_cast<size_t>(combo - 1)], wanted, kFieldSearchLimit);
  }
  show_current_row(grid, area);
  return found;
}

int EDITORVSDIR(const ThirdPartyPick& pick) {
  dbf::WorkAreas& areas = dbf::workareas();
  const int caller = areas.selected();
  dbf::WorkArea* area = areas.current();
  if (!area) xb::throw_error(xb::EG_NOTABLE, "No hay una tabla abierta para la lista de selección");
  dbf::AreaSelect back(areas, caller);
  xb::SetKeyGuard keys;
  for (int k : kPickListFreedKeys) xb::set_key(k, Value());
  xb::set_var("TECLA", Value::str(std::string(14, 'r')));
  xb::set_var("LCANCSELE", Value::logical(false));
  const bool start_eof = area->eof();
  const uint32_t start = area->recno();
  // The list opens in the order whose title it shows, so a search by order
  // seeks in the order the user sees; the caller's row stays current.
  int order = pick.start_order >= 1 && pick.start_order <= static_cast<int>(pick.order_titles.size())
                  ? pick.start_order
                  : 1;
  if (order <= area->order_count() && area->order() != order) area->set_order(order);

  kit::WorkAreaSource source(caller);
  kit::Dialog dlg("EDITORVSDIR", "Seleccione un dato");
  dlg.default_size(482, 436);
  kit::DataGrid grid = dlg.data_grid(101);
  grid.place(6, 40, 470, 230);
  grid.bind(source).look(third_party_look());
  {
    dbf::AreaSelect here(areas, caller);
    std::vector<kit::GridColumn> columns;
    for (const PickColumn& c : pick_columns(xb::get_var("B_M"))) columns.push_back(c.column);
    align_by_value(columns);
    for (auto& c : columns) grid.column(std::move(c));
    for (int n = 1; n <= kOrderColumns && n <= grid.column_count(); ++n) grid.index_column(n - 1, n);
  }
  if (!start_eof) {
    area->go_to(start);
    show_current_row(grid, *area);
  }
  DataGridLease lease(grid, caller);
  kit::Button refresh = dlg.button(106, "Actualizar Base", [&] {
    call_or_tell_missing("Actualizar Base", "ACTUALIZBASE", {Value::str(pick.kind), lease.object()});
    grid.refresh();
    grid.set_focus();
  });
  refresh.place(6, 6, 140, 28);
  if (!pick.refresh_button) {
    refresh.hide();
    grid.move(6, 6, 470, 264);
  }

  int field_title = 1;  // the last title chosen for a search inside a field
  Value method = Value::integer(1);
  Value title = Value::integer(order);
  Value typed = Value::str(std::string(100, ' '));
  dlg.say(110, "Método de búsqueda:").place(6, 278, 150, 22);
  kit::ComboBox titles = dlg.combo(103, pick.order_titles, kit::bind_value(title));
  titles.place(242, 310, 234, 26);
  kit::RadioGroup methods =
      dlg.radio(102, {"Ordenado por:", "Búsqueda dentro del campo:"}, kit::bind_value(method));
  methods.place(6, 300, 230, 50);
  methods.on_change([&] {
    titles.set_selected(method.n() == 1 ? order : field_title);
  });
  titles.on_change([&] {
    const int n = static_cast<int>(title.n());
    if (n < 1) return;
    if (method.n() == 1) {
      order = n;
      ORDENINDICES(grid, *area, n);
    } else {
      field_title = n;
    }
  });
  dlg.say(111, "Texto a buscar:").place(6, 358, 120, 22);
  dlg.get(104, kit::bind_value(typed)).picture("@!S40").place(126, 355, 262, 26);
  dlg.button(105, "Buscar", [&] {
     BUSCATERCEROS(typed.s(), static_cast<int>(title.n()), static_cast<int>(method.n()), grid, *area, pick.fields);
     grid.set_focus();
   }).place(396, 354, 80, 28);

  uint32_t chosen = 0;
  auto choose = [&] {
    if (!grid.to_current()) return;
    chosen = area->recno();
    xb::set_var("TECLA", xb::get_var("SALIDA"));
    xb::set_var("LCANCSELE", Value::logical(false));
    dlg.end(1);
  };
  grid.on_enter(choose).on_double_click(choose);
  dlg.bitmap_button(1, "Ok1", "&Seleccionar", choose).place(256, 394, 120, 34);
  dlg.bitmap_button(2, "Exit1", "&Cancelar", [&] { dlg.end(0); }).cancel().place(382, 394, 94, 34);
  widen_to_columns(dlg, grid);
  dlg.on_init([grid]() mutable { grid.set_focus(); });
  if (dlg.activate() != 1 || chosen == 0) {
    xb::set_var("LCANCSELE", Value::logical(true));
    return 0;
  }
  area->go_to(chosen);
  return method.n() == 1 ? order : -1;
}

namespace {

int int_of(const Value& v, int dflt) { return v.is_num() ? static_cast<int>(v.n()) : dflt; }

}  // namespace

void register_third_party_pick_list_functions() {
  xb::register_functions({
      // The sixth argument, passed by reference, receives the order chosen;
      // a variable's name there (the older form) names the variable instead.
      {"EDITORVSDIR",
       [](xb::Args& a) {
         ThirdPartyPick p;
         p.refresh_button = xb::arg(a, 0).is_logical() && xb::arg(a, 0).l();
         p.order_titles = texts_of(xb::arg(a, 1));
         p.fields = texts_of(xb::arg(a, 2));
         p.kind = xb::arg(a, 3).is_str() ? xb::arg(a, 3).s() : std::string();
         p.start_order = int_of(xb::arg(a, 4), 1);
         const int order = EDITORVSDIR(p);
         if (order <= 0) return Value();
         if (!xb::is_ref_arg(a, 5) && xb::arg(a, 5).is_str() && !xb::arg(a, 5).s().empty())
           xb::set_var(xb::arg(a, 5).s(), Value::integer(order));
         else
           xb::set_ref_arg(a, 5, Value::integer(order));
         return Value();
       }},
      {"ORDENINDICES",
       [](xb::Args& a) {
         if (dbf::WorkArea* area = grid_area_of(xb::arg(a, 0)))
           ORDENINDICES(data_grid_of(xb::arg(a, 0)), *area, int_of(xb::arg(a, 1), 1));
         return Value();
       }},
      // (text, combo position, radio option, grid, field list)
      {"BUSCATERCEROS",
       [](xb::Args& a) {
         dbf::WorkArea* area = grid_area_of(xb::arg(a, 3));
         if (!area || !xb::arg(a, 0).is_str()) return Value::logical(false);
         return Value::logical(BUSCATERCEROS(xb::arg(a, 0).s(), int_of(xb::arg(a, 1), 1), int_of(xb::arg(a, 2), 1),
                                             data_grid_of(xb::arg(a, 3)), *area, texts_of(xb::arg(a, 4))));
       }},
  });
}

}  // namespace ui
