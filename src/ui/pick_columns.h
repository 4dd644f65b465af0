// The columns of a pick list from the memory variable B_M: one element per
// column, each an array of up to six items (heading in code page 850,
// field or expression text, validation text, picture, width in characters,
// a closure giving the value shown instead of the field, right-aligned).
// A field text that evaluates to a closure uses that closure.
//
// Malformed elements (not an array, no field text) are left out, so a
// pick list never shows a column that cannot be read.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/data_grid.h"
#include "kit/grid_column.h"
#include "xbase/value.h"

namespace dbf {
class WorkArea;
}

namespace ui {

struct PickColumn {
  kit::GridColumn column;
  std::string expression;  // the field text as given (the search runs on it)
};

std::vector<PickColumn> pick_columns(const xb::Value& b_m);

// What a search combo lists for each column: the heading the grid shows,
// trimmed; a column without a heading shows its expression instead.
std::vector<std::string> search_captions(const std::vector<PickColumn>& columns);
std::string search_caption(const std::string& heading, const std::string& expression);

// The cell of a column given as expression text: the text's own value when
// it is a closure, else the text compiled (a field, "Alias->Field", any
// expression).
std::function<xb::Value()> expression_cell(const std::string& text);

// Columns whose alignment is left to the grid: numbers to the right,
// everything else (codes made of digits and dots included) to the left.
// Runs the cells once, so the table must be selected.
void align_by_value(std::vector<kit::GridColumn>& columns);

// Registers as the index column of each order of `area` the first column
// whose expression is one of the order's key terms ("APLICA+CODIGO" has
// APLICA and CODIGO), so that the controlling order's heading stands out.
void register_index_columns(kit::DataGrid grid, dbf::WorkArea& area, const std::vector<std::string>& expressions);

// The texts of an array argument (non-texts as empty texts).
std::vector<std::string> texts_of(const xb::Value& array);

}  // namespace ui
