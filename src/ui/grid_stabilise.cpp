/*
 * Re-aligns data grids with their work areas and offers that as xBase functions whose first
 * argument is the grid object. Each function returns NIL and does nothing when that argument
 * yields no work area.
 */
#include "ui/grid_stabilise.h"

#include <algorithm>

#include "dbf/workareas.h"
#include "ui/data_grid_object.h"
#include "ui/registration.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace ui {

void show_current_row(kit::DataGrid grid, dbf::WorkArea& area) {
  // The grid moves while the area is selected, and the previous selection comes back when here
  // goes out of scope.
  dbf::AreaSelect here(dbf::workareas(), area.number());
  if (area.eof()) grid.go_top();
  else grid.show_row(area.recno());
}

// With 4 keys left, position 3 lands on the row that moved up into place 3, and position 5 (the
// old last row) lands on 4, the new last row.
void stand_after_delete(kit::DataGrid grid, dbf::WorkArea& area, uint32_t position) {
  uint32_t count = 0;
  {
    dbf::AreaSelect here(dbf::workareas(), area.number());
    count = area.key_count();
  }
  // Position 0, which ESTABILDELFAC passes when NREGLBX is not numeric, also sends the grid to the
  // top.
  if (count == 0 || position == 0) {
    grid.go_top();
    return;
  }
  grid.go_position(std::min(position, count));
}

namespace {

xb::Value with_grid(const xb::Args& a, void (*fn)(kit::DataGrid, dbf::WorkArea&)) {
  dbf::WorkArea* area = grid_area_of(xb::arg(a, 0));
  if (area) fn(data_grid_of(xb::arg(a, 0)), *area);
  return xb::Value();
}

}  // namespace

void register_grid_stabilise_functions() {
  xb::register_functions({
      // Length and scroll range follow the key count; the rows are re-read.
      {"ESTABILIZA", [](xb::Args& a) { return with_grid(a, [](kit::DataGrid g, dbf::WorkArea&) { g.refresh(); }); }},
      {"ESTABILINC", [](xb::Args& a) { return with_grid(a, show_current_row); }},
      {"ESTABILDEL",
       [](xb::Args& a) {
         dbf::WorkArea* area = grid_area_of(xb::arg(a, 0));
         if (!area) return xb::Value();
         kit::DataGrid g = data_grid_of(xb::arg(a, 0));
         // Without a numeric position, only a refresh is done.
         if (xb::arg(a, 1).is_num()) stand_after_delete(g, *area, static_cast<uint32_t>(xb::arg(a, 1).n()));
         else g.refresh();
         return xb::Value();
       }},
      // The document dialogs' grids: the deleted line's position is in
      // NREGLBX, the line count that decides is the work table BUFFER's.
      {"ESTABILDELFAC",
       [](xb::Args& a) {
         dbf::WorkArea* area = grid_area_of(xb::arg(a, 0));
         if (!area) return xb::Value();
         const xb::Value pos = xb::get_var("NREGLBX");
         stand_after_delete(data_grid_of(xb::arg(a, 0)), *area, pos.is_num() ? static_cast<uint32_t>(pos.n()) : 0);
         return xb::Value();
       }},
      {"CUADRABROWS",
       [](xb::Args&) {
         data_grid_of(xb::get_var("OBRWEDCTR3")).refresh();
         return xb::Value();
       }},
  });
}

}  // namespace ui
