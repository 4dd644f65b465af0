// Giving an order back the quantity a document took from it: when a pending
// line that came from a sales order is deleted (or its document is), the
// order line's delivered quantity SUPLIDO goes down by the line's quantity,
// so the order shows that quantity open again.
#pragma once

#include <string>

#include "common/done.h"

namespace sales {

// DESMARCA_PED(order, item): over the order lines open as TRAPED and the
// pending line current in PENDIENTE (its customer and quantity). The order
// line of that customer, order and item (first 15 characters) is lowered
// when its SUPLIDO covers the quantity; otherwise another line of the same
// trimmed item, customer and order that covers it is. SUPLIDO never goes
// below zero: when no line covers the quantity nothing changes. The write
// is under the record's lock; a failed write is reported and returned.
common::Done DESMARCA_PED(const std::string& order, const std::string& item);

void register_order_release_functions();

}  // namespace sales
