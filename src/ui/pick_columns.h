// The columns of a pick list from the memory variable B_M: one element per
// column, each an array of up to six items (heading in code page 850,
// field or expression text, validation text, picture, width in characters,
// a closure giving the value shown instead of the field, right-aligned).
// A field text that evaluates to a closure uses that closure.
//
// Malformed elements (not an array, no field text) are left out, so a
// pick list never shows a column that cannot be read.
#pragma once

#include <string>
#include <vector>

#include "kit/grid_column.h"
#include "xbase/value.h"

namespace ui {

struct PickColumn {
  kit::GridColumn column;
  std::string expression;  // the field text as given (the search box lists these)
};

std::vector<PickColumn> pick_columns(const xb::Value& spec);

}  // namespace ui
