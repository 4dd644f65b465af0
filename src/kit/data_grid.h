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
// Cells may show an image (GridColumn::bitmap); the editor of a column with
// choices is a list, and a column with a lookup gets a button in its editor.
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

// The grid's own colours and shape; cells and rows may override text and
// background. Any background may be a gradient (CellColors::back_to).
struct GridLook {
  CellColors cell{rgb(0, 0, 0), rgb(255, 255, 255)};
  CellColors header{rgb(0, 0, 0), rgb(212, 208, 200)};
  CellColors focused{rgb(0, 0, 0), rgb(0, 228, 0)};      // the focused cell
  CellColors selected{rgb(255, 255, 255), rgb(0, 0, 128)};  // the rest of its row
  // The heading of the index column whose order controls the source.
  CellColors order_header{rgb(0, 0, 0), rgb(212, 208, 200)};
  // The current row while the grid has not the focus (nullopt: `selected`).
  std::optional<CellColors> unfocused_selected;
  CellColors editor{rgb(0, 0, 0), rgb(255, 255, 255)};  // the cell editor
  Color lines = rgb(192, 192, 192);
  bool horizontal_lines = true;
  bool vertical_lines = true;
  bool cells_3d = false;  // cells drawn raised (light top-left, dark bottom-right)
  // Pixels added to the text height for rows and for the heading row.
  int row_extra = 4;
  int header_extra = 8;
  bool horizontal_scroll = false;  // a horizontal scroll bar pans the columns
};

class DataGrid : public Control {
 public:
  using Control::Control;

  DataGrid& bind(GridSource& source);
  DataGrid& column(GridColumn column);
  DataGrid& freeze(int columns);  // the first columns stay when panning
  DataGrid& look(const GridLook& look);
  DataGrid& row_colors(std::function<std::optional<CellColors>()> colors);
  // Registers `column` (0-based) as the key column of `order` (see
  // GridColumn::order).
  DataGrid& index_column(int column, int order);
  // Moving down from the last row appends a row (through on_append).
  DataGrid& append_below(bool on = true);

  // Handlers. on_enter: Enter; on_double_click: a double click (without
  // one, it edits the cell); on_right_click and on_header_click get the
  // column (0-based); on_key gets the xBase key code and returns true when
  // it handled the key. An Alt+F1 it leaves, in browse or while a cell is
  // edited, runs the Alt+F1 SET KEY handler, else the CALCUL routine; the
  // rows stay as they were.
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
  // Makes the row the source stands on current (after code moved the
  // source itself, as a search does), placing it in view.
  void follow_source();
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
  void skip_rows(int rows);  // down (up when negative) as the arrow keys do
  int column_count() const;
  // The width the grid needs to show all its columns side by side without
  // panning: the columns as they are measured now and the vertical bar.
  int width_for_columns() const;
  int focused_column() const;  // 0-based
  void set_focused_column(int column);
  // Opens the cell editor on `column` of the current row, as F4 does;
  // false when the column cannot be edited.
  bool open_editor(int column);
  bool editor_open() const;
  // Ins and Del as the user presses them (Del asks first).
  void append();
  void delete_current();
  // Edits the focused row's cell as the user would (false with `error`).
  bool edit_cell(int column, const std::string& text, std::string& error);
  // Rows in view (cells as shown) and the current row among them.
  std::vector<std::vector<std::string>> rows_in_view() const;
  int cursor() const;
};

}  // namespace kit
