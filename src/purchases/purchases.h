// The purchases subsystem: purchase invoices, returns and orders with their
// totals and save. init_purchases registers its routines by name; the
// program calls it once, after the sales'.
#pragma once

namespace purchases {

void init_purchases();

}  // namespace purchases
