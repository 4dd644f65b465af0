#include "inventory/inventory.h"

#include "inventory/cost_routines.h"
#include "inventory/stock_pending.h"

namespace inventory {

void init_inventory() {
  register_cost_routines();
  register_stock_routines();
}

}  // namespace inventory
