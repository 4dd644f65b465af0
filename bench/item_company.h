// The items of a benchmark's company: records appended to the item master
// (DFAINV), the current balances (DAAINV) and the stock per warehouse
// (DAABOD) together, record n of each for item n, as an item add leaves
// them.
#pragma once

#include <cstdlib>
#include <functional>

#include "dbf/workareas.h"
#include "inventory/item_tables.h"

namespace bench {

// `count` items, each filled by `fill` (item number, then the new records
// of the master, the balances and the stock, locked); the tables are
// closed again.
inline void add_items(int count,
                      const std::function<void(int n, dbf::WorkArea& item, dbf::WorkArea& balance, dbf::WorkArea& stock)>& fill) {
  if (!inventory::open_item_master() || !inventory::open_item_balances() || !inventory::open_stock()) std::abort();
  dbf::WorkAreas& w = dbf::workareas();
  auto append = [&w](const char* alias) -> dbf::WorkArea& {
    dbf::WorkArea& a = *w.area(w.find_alias(alias));
    w.select(a.number());
    if (!a.append_blank()) std::abort();
    return a;
  };
  for (int n = 0; n < count; ++n) {
    dbf::WorkArea& item = append("DFAINV");
    dbf::WorkArea& balance = append("DAAINV");
    dbf::WorkArea& stock = append("DAABOD");
    fill(n, item, balance, stock);
    for (dbf::WorkArea* a : {&item, &balance, &stock}) a->unlock_all();
  }
  w.close_all();
}

}  // namespace bench
