#include "ui/record_pick_list.h"

#include "dbf/workareas.h"
#include "ui/contained_search.h"
#include "ui/data_grid_object.h"
#include "ui/oem.h"
#include "ui/pick_columns.h"
#include "ui/pick_list_dialog.h"
#include "ui/registration.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

constexpr long kForwardLimit = 300000;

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
  dbf::WorkArea* area = dbf::workareas().current();
  if (!area) xb::throw_error(xb::EG_NOTABLE, "No hay una tabla abierta para la lista de selección");
  PickListSetup setup;
  setup.columns = pick_columns(xb::get_var("B_M"));
  // A list without columns would show rows no one can tell apart.
  if (setup.columns.empty()) xb::throw_error(xb::EG_ARG, "La lista de selección no tiene columnas: B_M no las define");
  // The user chooses by the captions the grid shows; the search runs on
  // the expression of the column at the same place.
  setup.search_captions = search_captions(setup.columns);
  std::vector<std::string> fields;
  for (const auto& c : setup.columns) fields.push_back(c.expression);
  setup.search = [area, fields](int pos, const std::string& text, kit::DataGrid grid) {
    LOCALIZA(text, grid, *area, fields[static_cast<size_t>(pos) - 1]);
  };
  return run_pick_list(*area, setup);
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
         CONTRKEY(data_grid_of(xb::arg(a, 1)));
         return xb::Value::logical(true);
       }},
  });
}

}  // namespace ui
