#include "sales/sales.h"

#include "sales/line_entry.h"

namespace sales {

void init_sales() {
  static bool done = false;
  if (done) return;
  done = true;
  register_lines_functions();
}

}  // namespace sales
