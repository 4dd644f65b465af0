// The DataGrid handle: configuration and moves forwarded to its widget.
#include "kit/data_grid.h"

#include <QStyle>

#include "kit/internal/data_grid_widget.h"
#include "kit/internal/dialog_impl.h"
#include "kit/internal/kit_window.h"

namespace kit {

using detail::DataGridWidget;

namespace {
// This returns null for a handle with no control, so each DataGrid member tests it once.
DataGridWidget* widget_of(detail::ControlImpl* c) {
  return c ? static_cast<DataGridWidget*>(c->widget) : nullptr;
}
}  // namespace

DataGrid& DataGrid::bind(GridSource& source) {
  if (auto* w = widget_of(c_)) w->bind(source);
  return *this;
}

DataGrid& DataGrid::column(GridColumn column) {
  if (auto* w = widget_of(c_)) {
    w->columns.push_back(std::move(column));
    // Adding a column notifies the widget through columns_changed.
    w->columns_changed();
  }
  return *this;
}

DataGrid& DataGrid::freeze(int columns) {
  if (auto* w = widget_of(c_)) {
    // Negative counts are clamped: freeze(-2) freezes 0 columns.
    w->frozen = std::max(0, columns);
    w->update();
  }
  return *this;
}

DataGrid& DataGrid::look(const GridLook& look) {
  if (auto* w = widget_of(c_)) {
    w->look = look;
    w->look_changed();
  }
  return *this;
}

DataGrid& DataGrid::row_colors(std::function<std::optional<CellColors>()> colors) {
  if (auto* w = widget_of(c_)) {
    w->row_colors = std::move(colors);
    // Changing the row colour callback also goes through columns_changed.
    w->columns_changed();
  }
  return *this;
}

DataGrid& DataGrid::index_column(int column, int order) {
  // The column is 0-based and must already exist: with 3 columns only 0..2 are accepted, and
  // anything else is ignored.
  if (auto* w = widget_of(c_); w && column >= 0 && column < static_cast<int>(w->columns.size())) {
    w->columns[static_cast<size_t>(column)].order = order;
    w->update();
  }
  return *this;
}

DataGrid& DataGrid::append_below(bool on) {
  if (auto* w = widget_of(c_)) w->append_below = on;
  return *this;
}

bool DataGrid::open_editor(int column) {
  auto* w = widget_of(c_);
  return w && w->start_edit(column, {}, false);
}

void DataGrid::append() {
  if (auto* w = widget_of(c_)) w->append_row();
}

void DataGrid::delete_current() {
  if (auto* w = widget_of(c_)) w->delete_row();
}

bool DataGrid::editor_open() const {
  auto* w = widget_of(c_);
  return w && w->editing();
}

// Each expansion defines a setter that stores the handler in the widget member of the same name
// and returns the handle for chaining. A null handle drops the handler.
#define KIT_GRID_HANDLER(name, type)                 \
  DataGrid& DataGrid::name(type fn) {                \
    if (auto* w = widget_of(c_)) w->name = std::move(fn); \
    return *this;                                    \
  }
KIT_GRID_HANDLER(on_change, Action)
KIT_GRID_HANDLER(on_enter, Action)
KIT_GRID_HANDLER(on_double_click, Action)
KIT_GRID_HANDLER(on_right_click, std::function<void(int)>)
KIT_GRID_HANDLER(on_header_click, std::function<void(int)>)
KIT_GRID_HANDLER(on_key, std::function<bool(int)>)
KIT_GRID_HANDLER(on_append, std::function<uint64_t()>)
KIT_GRID_HANDLER(on_delete, Action)
#undef KIT_GRID_HANDLER

void DataGrid::refresh() {
  if (auto* w = widget_of(c_)) w->reload();
}

// This needs both the row window and a bound source. It jumps to the source's bookmark and then
// calls moved().
void DataGrid::follow_source() {
  auto* w = widget_of(c_);
  if (!w || !w->rows || !w->source) return;
  w->rows->go_to_mark(w->source->bookmark());
  w->moved();
}

void DataGrid::reset() {
  // The widget is told the length changed, then go_top runs; go_top returns early if there are no
  // rows.
  if (auto* w = widget_of(c_)) w->length_changed();
  go_top();
}

void DataGrid::go_top() {
  auto* w = widget_of(c_);
  if (!w || !w->rows) return;
  w->rows->top();
  // Every move on the rows is followed by moved() so the widget catches up with the new position.
  w->moved();
}

void DataGrid::go_bottom() {
  auto* w = widget_of(c_);
  if (!w || !w->rows) return;
  w->rows->bottom();
  w->moved();
}

void DataGrid::go_position(uint32_t position) {
  auto* w = widget_of(c_);
  if (!w || !w->rows) return;
  w->rows->go_position(position);
  w->moved();
}

void DataGrid::show_row(uint64_t mark) {
  auto* w = widget_of(c_);
  if (!w || !w->rows) return;
  w->rows->go_to_mark(mark);
  w->moved();
}

bool DataGrid::to_current() {
  auto* w = widget_of(c_);
  return w && w->rows && w->rows->to_current();
}

void DataGrid::skip_rows(int n) {
  auto* w = widget_of(c_);
  if (!w || !w->rows) return;
  // Each step is one down() or up(), and moved() runs once at the end. For example, n = -3 calls
  // up() three times.
  for (int i = 0; i < std::abs(n); ++i) n > 0 ? w->rows->down() : w->rows->up();
  w->moved();
}


int DataGrid::column_count() const {
  auto* w = widget_of(c_);
  return w ? static_cast<int>(w->columns.size()) : 0;
}

int DataGrid::width_for_columns() const {
  auto* w = widget_of(c_);
  if (!w) return 0;
  // Worked example: a scroll bar extent of 16 plus 2 for the frame, with columns of 80 and 120,
  // gives 16 + 2 + 200 = 218.
  int width = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;  // the bar and the frame's lines
  for (int col = 0; col < static_cast<int>(w->columns.size()); ++col) width += w->column_width(col);
  return width;
}

int DataGrid::focused_column() const {
  auto* w = widget_of(c_);
  return w ? w->focus_col : 0;
}

void DataGrid::set_focused_column(int column) {
  if (auto* w = widget_of(c_)) w->set_focus_col(column);
}

bool DataGrid::edit_cell(int column, const std::string& text, std::string& error) {
  auto* w = widget_of(c_);
  // Without a row window the call fails with an error text and touches nothing.
  if (!w || !w->rows) {
    error = "la rejilla no tiene datos";
    return false;
  }
  const GridRows::Edit result = w->rows->edit(column, text, error);
  // moved() runs whatever the edit returned. Only GridRows::Edit::Written counts as success.
  w->moved();
  return result == GridRows::Edit::Written;
}

std::vector<std::vector<std::string>> DataGrid::rows_in_view() const {
  std::vector<std::vector<std::string>> out;
  auto* w = widget_of(c_);
  if (!w || !w->rows) return out;
  // Each row in view contributes its cells as shown.
  for (const auto& r : w->rows->rows()) out.push_back(r.cells);
  return out;
}

// The cursor is 0 when there is no row window.
int DataGrid::cursor() const {
  auto* w = widget_of(c_);
  return w && w->rows ? w->rows->cursor() : 0;
}

}  // namespace kit
