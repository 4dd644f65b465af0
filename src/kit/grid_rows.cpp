/*
 * Keeps the rows in view in step with a GridSource by moving its cursor. fill() backs up from the
 * row the source stands on, so that row lands on a chosen screen row, then reads down; most moves
 * end in fill(), while one step past the view's edge reads a single row. Rows are found again by
 * their bookmarks. Reading a row and editing a cell run inside source_.here, where the column
 * closures reach the row's data.
 */
#include "kit/grid_rows.h"

#include <algorithm>

#include "kit/picture.h"

namespace kit {

std::string cell_text(const xb::Value& v, const std::string& picture) {
  return format_value(v, Picture::parse(picture));
}

// The row colours are worked out once per row; a column's own colours win over them, and a cell
// with neither keeps nullopt (the grid's).
GridRow GridRows::read_row() {
  GridRow row;
  source_.here([&] {
    row.mark = source_.bookmark();
    std::optional<CellColors> whole;
    if (row_colors_) whole = row_colors_();
    for (const auto& c : columns_) {
      row.cells.push_back(c.data ? cell_text(c.data(), c.picture) : std::string());
      std::optional<CellColors> own = c.colors ? c.colors() : std::nullopt;
      row.colors.push_back(own ? own : whole);
    }
  });
  return row;
}

void GridRows::fill(int cursor_row) {
  rows_.clear();
  cursor_ = 0;
  if (source_.at_end()) return;
  // Back up to the row that goes on top, then read down from it.
  const long above = -source_.skip(-std::clamp(cursor_row, 0, capacity_ - 1));
  rows_.push_back(read_row());
  while (static_cast<int>(rows_.size()) < capacity_ && source_.skip(1) == 1) rows_.push_back(read_row());
  cursor_ = static_cast<int>(above);
  // Near the end the view fills from above, so the last page is whole.
  const int missing = capacity_ - static_cast<int>(rows_.size());
  // Example: capacity 10, cursor_row 3, the source two rows from its end: above is 3 and reading
  // down stops at 5 rows, so 5 are missing; the back-up was not cut short by the first row, so up
  // to 5 rows are read above the first and the cursor moves from 3 to 8.
  if (missing > 0 && above == cursor_row && source_.go_bookmark(rows_.front().mark)) {
    std::vector<GridRow> before;
    for (int i = 0; i < missing && source_.skip(-1) == -1; ++i) before.insert(before.begin(), read_row());
    cursor_ += static_cast<int>(before.size());
    rows_.insert(rows_.begin(), before.begin(), before.end());
  }
}

void GridRows::set_capacity(int rows) {
  // At least one row. With nothing read yet only the size is stored; otherwise the current row
  // keeps its screen row, clamped to the new last one.
  rows = std::max(rows, 1);
  if (rows == capacity_) return;
  capacity_ = rows;
  if (rows_.empty()) return;
  const int at = std::min(cursor_, capacity_ - 1);
  if (to_current()) fill(at);
}

bool GridRows::to_current() {
  if (rows_.empty()) return false;
  return source_.go_bookmark(rows_[static_cast<size_t>(cursor_)].mark);
}

void GridRows::top() {
  source_.go_top();
  fill(0);
}

void GridRows::bottom() {
  source_.go_bottom();
  fill(capacity_ - 1);
}

void GridRows::down() {
  if (rows_.empty()) return;
  if (cursor_ + 1 < static_cast<int>(rows_.size())) {
    ++cursor_;
    return;
  }
  // At the last row in view one row is read below it and the first is dropped, so the view scrolls
  // by one; at the source's end nothing changes.
  if (!source_.go_bookmark(rows_.back().mark) || source_.skip(1) != 1) return;
  rows_.push_back(read_row());
  if (static_cast<int>(rows_.size()) > capacity_) rows_.erase(rows_.begin());
  cursor_ = static_cast<int>(rows_.size()) - 1;
}

void GridRows::up() {
  if (rows_.empty()) return;
  if (cursor_ > 0) {
    --cursor_;
    return;
  }
  if (!source_.go_bookmark(rows_.front().mark) || source_.skip(-1) != -1) return;
  rows_.insert(rows_.begin(), read_row());
  if (static_cast<int>(rows_.size()) > capacity_) rows_.pop_back();
  cursor_ = 0;
}

void GridRows::page_down() {
  // The current row keeps its screen row; near the end skip() stops short, and fill() then fills
  // the last page from above.
  if (!to_current()) return;
  const int at = cursor_;
  source_.skip(capacity_);
  fill(at);
}

void GridRows::page_up() {
  if (!to_current()) return;
  const int at = cursor_;
  source_.skip(-capacity_);
  fill(at);
}

void GridRows::go_position(uint32_t position) {
  source_.go_position(position);
  fill(std::min(cursor_, capacity_ - 1));
}

void GridRows::set_cursor(int view_row) {
  if (view_row >= 0 && view_row < static_cast<int>(rows_.size())) cursor_ = view_row;
}

void GridRows::refresh() {
  const int at = cursor_;
  if (rows_.empty() || !to_current()) {
    source_.go_top();
    fill(0);
    return;
  }
  fill(at);
}

bool GridRows::go_to_mark(uint64_t mark) {
  // A failed go_bookmark leaves the source on its top row, so the view is shown from the top.
  if (!source_.go_bookmark(mark)) {
    fill(0);
    return false;
  }
  fill(std::min(cursor_, capacity_ - 1));
  return true;
}

uint32_t GridRows::position() {
  if (!to_current()) return 0;
  return source_.position();
}

GridRows::Edit GridRows::edit(int col, const std::string& text, std::string& error) {
  if (col < 0 || col >= static_cast<int>(columns_.size())) {
    error = "no hay columna " + std::to_string(col + 1);
    return Edit::Failed;
  }
  const GridColumn& c = columns_[static_cast<size_t>(col)];
  if (!c.editable || !c.assign) {
    error = "la columna \"" + c.heading + "\" no se puede modificar";
    return Edit::Failed;
  }
  if (!to_current()) {
    error = "no hay fila para modificar";
    return Edit::Failed;
  }
  Edit result = Edit::Failed;
  source_.here([&] {
    xb::Value value;
    // The column's present value is the model the text is read into (its type), a text when the
    // column has no data closure; an assign that returns a message leaves the result Failed.
    const xb::Value like = c.data ? c.data() : xb::Value::str(text);
    if (!parse_value(text, like, Picture::parse(c.picture), value)) {
      error = "valor no válido: " + text;
      result = Edit::Refused;
      return;
    }
    if (c.valid && !c.valid(value)) {
      error = "valor rechazado: " + text;
      result = Edit::Refused;
      return;
    }
    error = c.assign(value);
    if (error.empty()) result = Edit::Written;
  });
  // The row is read again whatever the outcome, so the cells show what the source now holds.
  refresh();
  return result;
}

}  // namespace kit
