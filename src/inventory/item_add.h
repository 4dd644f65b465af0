// Adding an item: its master record, one balance record in every period
// file from "00" up to the current one, and its row of stock per warehouse,
// all or nothing.
//
// The master and the balance files are parallel by record number, so the
// add holds the file lock of every balance file and of the master
// throughout and writes, in this order:
//   1. the add record beside the master (ZQDFAINV.INC, written whole under
//      a work name, synced, renamed): the code, the record counts of the
//      master, of the stock table and of the balance files before the add,
//      and each balance file;
//   2. one blank balance record in every balance file;
//   3. the item's stock row, when the stock table lacks one;
//   4. the master record, at the balance records' number;
//   5. the add record goes.
// A write that fails takes back what was written; a kill leaves the record,
// and the next add (or the card grid as it opens) settles it under the same
// locks: a master record in place means the add finished, otherwise its
// stock row and balance records are taken back out. Either way no balance
// record or stock row is left without its item. When the special
// customer's library "Verondal.DLL" is loaded, its script "zqVerond4" runs
// on the new master record once the add is whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accounting/balance_append.h"
#include "dbf/work_area.h"

namespace inventory {

struct ItemAdd {
  std::string code;
  uint32_t master_before = 0;
  uint32_t stock_before = 0;
  uint32_t balances_before = 0;
  std::string stock;  // the stock table's path ("" when there is none)
  std::vector<accounting::BalanceFileName> balances;
};

std::string item_add_path(const std::string& master_table);

// Adds the item of the record image (M + field of the master) to the master
// open as DFAINV: stages above. False after telling the user why (nothing
// of the item is then left).
bool add_item(const std::string& code);

enum class ItemSettled { Nothing, Finished, Undone, Failed };
// Settles an add record a killed add left beside the master, under the
// balance files' locks; tells the user what it did. False when it could
// not be undone (the record stays for the next try).
bool settle_item_add();

}  // namespace inventory
