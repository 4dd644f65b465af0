// Grid columns built from the expression texts the screens receive.
#pragma once

#include <string>

#include "kit/grid_column.h"

namespace ui {

// A read-only column showing `expression` evaluated on each row: when the
// text evaluates to a code block, the block gives the value.
kit::GridColumn expression_column(const std::string& expression, const std::string& heading, int width = 0);

// True when `expression` names a numeric value on the current row.
bool is_numeric_expression(const std::string& expression);

}  // namespace ui
