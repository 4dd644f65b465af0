// An item's balance record (DAAINV, the item master's record number) as the
// cost engine's figures: read by whoever shows or checks stock and cost,
// written only by the writers that went through the cost engine.
#pragma once

#include "dbf/work_area.h"
#include "inventory/cost_engine.h"

namespace inventory {

// The figures of the record `balances` stands on; a field the table lacks
// reads as 0.
ItemBalance read_balance(dbf::WorkArea& balances);

// Whether two balances hold the same figures at their fields' decimals:
// what a record read back holds against what a writer noted it would.
bool same_balance(const ItemBalance& a, const ItemBalance& b);

// Writes the figures, each at its field's decimals, under the lock the
// caller holds; a field that refuses its value (wider than it holds) throws
// dbf::DbfError: the write failed.
void write_balance(dbf::WorkArea& balances, const ItemBalance& x);

}  // namespace inventory
