/*
 * Builds grid columns whose data callback evaluates the expression text anew on every call, and
 * calls the result with no arguments when it is a code block.
 */
#include "ui/expression_column.h"

#include "xbase/eval.h"

namespace ui {

kit::GridColumn expression_column(const std::string& expression, const std::string& heading, int width) {
  kit::GridColumn c;
  c.heading = heading;
  c.width = width;
  c.data = [expression] {
    xb::Value v = xb::eval(expression);
    if (v.is_block()) {
      xb::Args none;
      v = v.b()->call(none);
    }
    return v;
  };
  return c;
}

bool is_numeric_expression(const std::string& expression) { return xb::type_of(expression) == "N"; }

}  // namespace ui
