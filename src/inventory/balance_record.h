// An item's balance record (DAAINV, the item master's record number) as the
// cost engine's figures: read by whoever shows or checks stock and cost,
// written only by the writers that went through the cost engine.
#pragma once

#include <string>

#include "dbf/table.h"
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

// The same over a record image of the balance table `t`, for the writers
// that rebuild a period's balance file whole (the recalculation, the
// close): the "_ACT" figures, and the opening twins ("_ANT" and ULT_COPAN)
// read into the same members (ULT_COSTO has no twin and reads as 0 there).
ItemBalance image_balance(const dbf::Table& t, const std::string& image);
ItemBalance image_opening(const dbf::Table& t, const std::string& image);
// Writes them into the image; a value its field cannot hold throws
// dbf::DbfError. put_image_opening leaves ULT_COSTO alone.
void put_image_balance(const dbf::Table& t, std::string& image, const ItemBalance& x);
void put_image_opening(const dbf::Table& t, std::string& image, const ItemBalance& x);

}  // namespace inventory
