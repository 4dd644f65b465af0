// GridRows: the rows of a data grid that are in view, read from a GridSource
// by skipping from a row the source stands on, never by reading the whole
// source. Qt-free: the grid widget paints what it holds and sends the user's
// moves here.
//
// Invariants: rows() holds at most capacity() consecutive rows of the
// source in its order; cursor() indexes the current row in them (0 when
// there are none). A move reads at most about two screenfuls of rows, and a
// move inside the view reads none. Cells hold the column's value formatted
// through its picture, and the colours it resolved to when read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/grid_column.h"
#include "kit/grid_source.h"

namespace kit {

struct GridRow {
  uint64_t mark = 0;
  std::vector<std::string> cells;
  std::vector<std::optional<CellColors>> colors;  // per cell; nullopt: the grid's
};

class GridRows {
 public:
  GridRows(GridSource& source, const std::vector<GridColumn>& columns)
      : source_(source), columns_(columns) {}

  // The row colours closure (runs on each row as it is read).
  void set_row_colors(std::function<std::optional<CellColors>()> fn) { row_colors_ = std::move(fn); }

  int capacity() const { return capacity_; }
  // Rows that fit; re-reads around the current row when it changes.
  void set_capacity(int rows);

  const std::vector<GridRow>& rows() const { return rows_; }
  int cursor() const { return cursor_; }
  bool empty() const { return rows_.empty(); }

  void top();
  void bottom();
  void down();
  void up();
  void page_down();
  void page_up();
  void go_position(uint32_t position);
  void set_cursor(int view_row);  // a row in view (clicked)
  // Re-reads the rows in view keeping the current row on its screen row;
  // when it is gone, from the top.
  void refresh();
  // Goes to a row by bookmark (a row just appended), placing it in view.
  bool go_to_mark(uint64_t mark);

  // Stands the source on the current row; false when there is none.
  bool to_current();
  // The current row's place in the logical order, and the logical length.
  uint32_t position();
  uint32_t length() { return source_.length(); }

  // Offers `text` to column `col` (0-based) of the current row: read back
  // through the column's picture, checked by its validation, written by its
  // assign; the row is then read again. Anything but Written comes with a
  // Spanish `error`: Refused (the picture or the validation said no: the
  // user may correct the text) or Failed (not editable, not writable).
  enum class Edit { Written, Refused, Failed };
  Edit edit(int col, const std::string& text, std::string& error);

 private:
  void fill(int cursor_row);  // the source's current row lands on `cursor_row`
  GridRow read_row();
  GridSource& source_;
  const std::vector<GridColumn>& columns_;
  std::function<std::optional<CellColors>()> row_colors_;
  std::vector<GridRow> rows_;
  int capacity_ = 1;
  int cursor_ = 0;
};

// A value as a grid cell shows it.
std::string cell_text(const xb::Value& v, const std::string& picture);

}  // namespace kit
