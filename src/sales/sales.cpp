#include "sales/sales.h"

namespace sales {

void init_sales() {
  static bool done = false;
  if (done) return;
  done = true;
}

}  // namespace sales
