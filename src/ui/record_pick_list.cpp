#include "ui/record_pick_list.h"

#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/work_area_source.h"
#include "ui/contained_search.h"
#include "ui/data_grid_object.h"
#include "ui/grid_stabilise.h"
#include "ui/oem.h"
#include "ui/pick_columns.h"
#include "ui/registration.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

constexpr long kForwardLimit = 300000;

// The pick list's own colours: pale green cells, the focused cell green,
// headings shaded from white to blue.
kit::GridLook pick_look() {
  kit::GridLook look;
  const kit::GridLook kit_default;
  look.cell = {kit::rgb(0, 0, 0), kit::rgb(230, 245, 230)};
  look.header = {kit::rgb(0, 0, 0), kit::rgb(255, 255, 255), kit::rgb(50, 50, 255)};
  look.order_header = {kit::rgb(255, 255, 255), kit::rgb(255, 255, 255), kit::rgb(50, 50, 255)};
  look.row_extra = kit_default.row_extra + 4;
  look.header_extra = kit_default.header_extra + 8;
  look.focused = {kit::rgb(0, 0, 0), kit::rgb(0, 228, 0)};
  look.selected = {kit::rgb(0, 0, 0), kit::rgb(190, 235, 190)};
  look.lines = kit::rgb(160, 200, 160);
  return look;
}

// The search box's validation: Enter sends the focus to the grid.
bool contrkey(kit::DataGrid grid) {
  if (xb::last_key() == xb::K_ENTER) grid.set_focus();
  return true;
}

}  // namespace

bool LOCALIZA(const std::string& typed, kit::DataGrid grid, dbf::WorkArea& area, const std::string& expression) {
  if (typed.empty()) return false;
  const std::string field = xb::upper_text(OEMTOANSI(expression));
  // The search starts on the row the grid shows as current.
  grid.to_current();
  const bool found = find_containing(area, field, xb::upper_text(typed), kForwardLimit);
  grid.show_row(area.eof() ? 0 : area.recno());
  return found;
}

bool EDITORVS() {
  dbf::WorkAreas& areas = dbf::workareas();
  const int caller = areas.selected();
  dbf::WorkArea* area = areas.current();
  if (!area) xb::throw_error(xb::EG_NOTABLE, "No hay una tabla abierta para la lista de selección");
  dbf::AreaSelect back(areas, caller);
  xb::SetKeyGuard keys;
  for (int k : kPickListFreedKeys) xb::set_key(k, xb::Value());
  xb::set_var("TECLA", xb::Value::str(std::string(14, 'r')));
  xb::set_var("LCANCSELE", xb::Value::logical(false));

  const std::vector<PickColumn> columns = pick_columns(xb::get_var("B_M"));
  // A list without columns would show rows no one can tell apart.
  if (columns.empty()) xb::throw_error(xb::EG_ARG, "La lista de selección no tiene columnas: B_M no las define");
  std::vector<std::string> fields;
  for (const auto& c : columns) fields.push_back(c.expression);

  // The list opens on the caller's current record (a lookup seeks first).
  const bool start_eof = area->eof();
  const uint32_t start = area->recno();
  kit::WorkAreaSource source(caller);
  kit::Dialog dlg("EDITORVS", "Seleccione un dato");
  dlg.default_size(482, 400);
  dlg.set_resizable(true);
  kit::DataGrid grid = dlg.data_grid(101);
  grid.place(6, 6, 470, 300);
  grid.follow_resize(true, true);
  grid.bind(source).look(pick_look());
  {
    dbf::AreaSelect here(areas, caller);
    std::vector<kit::GridColumn> shown;
    for (const auto& c : columns) shown.push_back(c.column);
    align_by_value(shown);
    for (auto& c : shown) grid.column(std::move(c));
    register_index_columns(grid, *area, fields);
  }
  if (!start_eof) {
    area->go_to(start);
    show_current_row(grid, *area);
  }

  xb::Value field_pos = xb::Value::integer(1);
  xb::Value typed = xb::Value::str(std::string(100, ' '));
  // The user chooses by the captions the grid shows; the search runs on
  // the expression of the column at the same place.
  kit::ComboBox field_box = dlg.combo(102, search_captions(columns), kit::bind_value(field_pos));
  field_box.place(6, 314, 200, 26);
  field_box.follow_resize(false, false, false, true);
  kit::Get search = dlg.get(103, kit::bind_value(typed)).picture("@!S40");
  search.place(214, 314, 262, 26);
  search.follow_resize(true, false, false, true);
  search.valid([grid] { return contrkey(grid); });
  search.on_typing([&](const std::string& text) {
    const int pos = static_cast<int>(field_pos.n());
    if (pos >= 1 && pos <= static_cast<int>(fields.size())) LOCALIZA(text, grid, *area, fields[pos - 1]);
  });

  // Esc and the close box end the list as Cancelar does: whichever way it
  // closes, LCANCSELE tells the caller how it ended.
  uint32_t chosen = 0;
  auto choose = [&] {
    if (!grid.to_current()) return;  // an empty list has nothing to choose
    chosen = area->recno();
    xb::set_var("TECLA", xb::get_var("SALIDA"));
    xb::set_var("LCANCSELE", xb::Value::logical(false));
    dlg.end(1);
  };
  grid.on_enter(choose).on_double_click(choose);
  dlg.bitmap_button(1, "Ok1", "&Seleccionar", choose).place(290, 350, 100, 30);
  dlg.bitmap_button(2, "Exit1", "&Cancelar", [&] { dlg.end(0); })
      .cancel()
      .place(396, 350, 80, 30);
  dlg.item(1).follow_resize(false, false, true, true);
  dlg.item(2).follow_resize(false, false, true, true);
  dlg.on_init([grid]() mutable { grid.set_focus(); });
  const bool picked = dlg.activate() == 1 && chosen != 0;
  if (picked) {
    area->go_to(chosen);
  } else {
    xb::set_var("LCANCSELE", xb::Value::logical(true));
  }
  return picked;
}

void register_record_pick_list_functions() {
  xb::register_functions({
      {"EDITORVS",
       [](xb::Args&) {
         EDITORVS();
         return xb::Value();
       }},
      {"LOCALIZA",
       [](xb::Args& a) {
         // (text, grid, field position or expression, field list)
         const xb::Value& text = xb::arg(a, 0);
         kit::DataGrid grid = data_grid_of(xb::arg(a, 1));
         dbf::WorkArea* area = grid_area_of(xb::arg(a, 1));
         const xb::Value& which = xb::arg(a, 2);
         const xb::Value& list = xb::arg(a, 3);
         std::string expression = which.is_str() ? which.s() : std::string();
         if (which.is_num() && list.is_array()) {
           const auto& items = list.a()->items;
           const size_t i = static_cast<size_t>(which.n());
           if (i >= 1 && i <= items.size() && items[i - 1].is_str()) expression = items[i - 1].s();
         }
         if (!text.is_str() || !area || expression.empty()) return xb::Value();
         LOCALIZA(xb::rtrim_text(text.s()), grid, *area, expression);
         return xb::Value();
       }},
      {"CONTRKEY",
       [](xb::Args& a) {
         contrkey(data_grid_of(xb::arg(a, 1)));
         return xb::Value::logical(true);
       }},
  });
}

}  // namespace ui
