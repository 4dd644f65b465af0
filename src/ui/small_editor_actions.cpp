/*
 * Registers script functions that add, modify and delete rows of a data grid, and that build and
 * query the grid editor's columns. Each function finds its grid and work area from the script
 * value it is given, through grid_area_of, data_grid_of and grid_state_of. Deletion goes through
 * BORRAREC, which asks the user first and then calls delete_current_record. DETACHE2 appends a
 * column to a grid's state and keeps state->column_vars as long as the grid's column list, and
 * MIREADVAR2 reads that list for the focused column of the grid held in OBRWEDCTR3.
 */
#include "ui/small_editor_actions.h"

#include <algorithm>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/grid_column.h"
#include "kit/msgbox.h"
#include "ui/code_table_editor.h"
#include "ui/data_grid_object.h"
#include "ui/record_lock.h"
#include "ui/registration.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

using xb::Value;


}  // namespace

bool delete_current_record(dbf::WorkArea& area, bool pack) {
  // Makes the area current while these steps run, so the lock, delete and pack act on it whatever
  // area the script had selected.
  dbf::AreaSelect here(dbf::workareas(), area.number());
  if (area.eof()) return false;
  const uint32_t record = area.recno();
  // The record number is taken before locking and compared after it: if locking left the area on
  // another record, nothing is deleted and false is returned.
  if (!lock_current(area) || area.recno() != record) return false;
  area.delete_record();
  area.commit();
  // Unlocks by the saved number, which is the record that was locked.
  area.unlock_record(record);
  // Packing physically removes deleted rows, so it is tried only when the table was not opened
  // shared.
  if (pack && !area.table().shared()) area.pack();
  return true;
}

bool BORRAREC(kit::DataGrid grid, dbf::WorkArea& area, bool pack) {
  // With no current row to act on, no question is asked.
  if (!grid.to_current()) return false;
  if (!kit::msg_yes_no("Borrar este registro ?", "Por favor confirme")) return false;
  const bool deleted = delete_current_record(area, pack);
  // Refresh and go_top run whether or not a row was deleted, so a refused lock still leaves the
  // grid on its first row.
  grid.refresh();
  grid.go_top();
  return deleted;
}

void register_small_editor_functions() {
  xb::register_functions({
      // At end of file the current cell is edited; else a row is appended
      // below the last one.
      {"AGREGAREC",
       [](xb::Args& a) {
         dbf::WorkArea* area = grid_area_of(xb::arg(a, 0));
         // With no area behind the argument, the function still reports true.
         if (!area) return Value::logical(true);
         kit::DataGrid grid = data_grid_of(xb::arg(a, 0));
         if (area->eof()) {
           grid.open_editor(grid.focused_column());
         } else {
           grid.go_bottom();
           grid.append();
           grid.set_focus();
         }
         return Value::logical(true);
       }},
      {"MODIFREC",
       [](xb::Args& a) {
         kit::DataGrid grid = data_grid_of(xb::arg(a, 0));
         grid.open_editor(grid.focused_column());
         return Value();
       }},
      {"BORRAREC",
       [](xb::Args& a) {
         if (dbf::WorkArea* area = grid_area_of(xb::arg(a, 0))) BORRAREC(data_grid_of(xb::arg(a, 0)), *area, true);
         return Value();
       }},
      {"BORRAREC2",
       [](xb::Args& a) {
         if (dbf::WorkArea* area = grid_area_of(xb::arg(a, 0))) BORRAREC(data_grid_of(xb::arg(a, 0)), *area, false);
         return Value();
       }},
      // (EDC, column number, grid, alias): adds the column to the grid.
      {"DETACHE2",
       [](xb::Args& a) {
         DataGridLease::State* state = grid_state_of(xb::arg(a, 2));
         const Value& edc = xb::arg(a, 0);
         // n is 1-based into the EDC array; for example, n = 2 picks items[1]. A non-numeric
         // argument gives 0, which the next check rejects, and so does any n past the end or an
         // entry that is not itself an array.
         const size_t n = xb::arg(a, 1).is_num() ? static_cast<size_t>(xb::arg(a, 1).n()) : 0;
         if (!state || !edc.is_array() || n < 1 || n > edc.a()->items.size() || !edc.a()->items[n - 1].is_array())
           return Value();
         kit::GridColumn column;
         {
           dbf::AreaSelect here(dbf::workareas(), state->area);
           const dbf::WorkArea* editor = dbf::workareas().area(state->area);
           // An alias argument that is blank after trimming falls back to the alias of the grid's
           // own area.
           const std::string alias = xb::arg(a, 3).is_str() && !xb::alltrim_text(xb::arg(a, 3).s()).empty()
                                         ? xb::arg(a, 3).s()
                                         : (editor ? editor->alias() : std::string());
           column = grid_editor_column(edc.a()->items[n - 1], alias);
         }
         // The cargo, when it is a string, is the column's record-image variable; it is read
         // before the column is moved into the grid.
         const std::string var = column.cargo.is_str() ? column.cargo.s() : std::string();
         state->grid.column(std::move(column));
         // Resizing to the grid's column count keeps column_vars indexed like the columns, so the
         // new column's variable goes at the back. Columns added without DETACHE2 keep empty
         // names.
         state->column_vars.resize(static_cast<size_t>(state->grid.column_count()));
         state->column_vars.back() = var;
         return Value();
       }},
      // The record-image variable of the grid editor's current column.
      {"MIREADVAR2",
       [](xb::Args&) {
         DataGridLease::State* state = grid_state_of(xb::get_var("OBRWEDCTR3"));
         if (!state) return Value::str("");
         const size_t col = static_cast<size_t>(state->grid.focused_column());
         // A focused column outside column_vars gives an empty string; a negative one becomes a
         // huge size_t and fails the test.
         return Value::str(col < state->column_vars.size() ? state->column_vars[col] : std::string());
       }},
  });
}

}  // namespace ui
