// DataGrid: a dialog control that shows a GridSource (a work area, the lines
// of a text file) through GridRows: only the rows in view are ever read. The
// vertical scroll bar maps the source's position within its logical length
// (the key position, or the record number where the source says so).
//
//   kit::WorkAreaSource src(area);
//   kit::DataGrid g = dlg.data_grid(101);
//   g.bind(src)
//    .column(kit::field_column("CODIGO", "Código"))
//    .column(kit::field_column("NOMBRE", "Nombre"))
//    .freeze(1)
//    .on_enter([&] { ... });
//
// Keys: arrows, PgUp/PgDn, Ctrl+Home/Ctrl+End (first/last row), Home/End
// (first/last column); F4 or a typed character edits the focused cell of an
// editable column (Enter writes, Esc cancels); Ins appends and Del deletes
// when their closures are set (delete asks "Desea eliminar este registro ?"
// first). A key handler sees every key first and may keep it.
//
// The source must outlive the dialog. GUI thread only.
#pragma once

#include <functional>
#include <optional>

#include "kit/dialog.h"
#include "kit/grid_column.h"
#include "kit/grid_source.h"

namespace kit {

// The grid's own colours; cells and rows may override text and background.
struct GridLook {
  CellColors cell{rgb(0, 0, 0), rgb(255, 255, 255)};
  CellColors header{rgb(0, 0, 0), rgb(212, 208, 200)};
  CellColors focused{rgb(0, 0, 0), rgb(0, 228, 0)};      // the focused cell
  CellColors selected{rgb(255, 255, 255), rgb(0, 0, 128)};  // the rest of its row
  Color lines = rgb(192, 192, 192);
  bool horizontal_lines = true;
  bool vertical_lines = true;
};

class DataGrid : public Control {
 public:
  using Control::Control;

  DataGrid& bind(GridSource& source);
  DataGrid& column(GridColumn column);
  DataGrid& freeze(int columns);  // the first columns stay when panning
  DataGrid& look(const GridLook& look);
  DataGrid& row_colors(std::function<std::optional<CellColors>()> colors);

  // Handlers. on_enter: Enter; on_double_click: a double click (without
  // one, it edits the cell); on_right_click and on_header_click get the
  // column (0-based); on_key gets the xBase key code and returns true when
  // it handled the key.
  DataGrid& on_change(Action action);
  DataGrid& on_enter(Action action);
  DataGrid& on_double_click(Action action);
  DataGrid& on_right_click(std::function<void(int column)> action);
  DataGrid& on_header_click(std::function<void(int column)> action);
  DataGrid& on_key(std::function<bool(int key)> handler);
  // Ins: appends a row and returns its bookmark (0: nothing appended).
  DataGrid& on_append(std::function<uint64_t()> append);
  // Del after the user confirms: deletes the current row (the source
  // stands on it).
  DataGrid& on_delete(Action remove);

  // Re-reads the rows in view, keeping the current row where it is.
  void refresh();
  // Back to the top row (after the source's order or scope changed).
  void reset();
  void go_top();
  void go_bottom();
  void go_position(uint32_t position);
  // Goes to the row with this bookmark (a row a search found), placing it
  // in view; the top row when it is gone.
  void show_row(uint64_t mark);
  // Stands the source on the current row, for an action that reads it;
  // false when the grid has no rows.
  bool to_current();
  int column_count() const;
  int focused_column() const;  // 0-based
  void set_focused_column(int column);
  // Edits the focused row's cell as the user would (false with `error`).
  bool edit_cell(int column, const std::string& text, std::string& error);
  // Rows in view (cells as shown) and the current row among them.
  std::vector<std::vector<std::string>> rows_in_view() const;
  int cursor() const;
};

}  // namespace kit
