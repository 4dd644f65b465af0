// ZQINV68: the inventory repair (also run by the automatic maintenance and
// by the company duplication). Every inventory file is created or brought
// to its template's structure, every balance file gets exactly as many
// records as the item master (period 00's openings kept by item code across
// the realignment), every movement file is packed, converted (the older
// layout's kinds) and indexed again, balances are carried forward period by
// period, and the master's memo is rewritten, the area reindexed and the
// stock per warehouse squared.
//
// Safe to run again after a kill or a full disk, whatever step it reached:
// each step leaves its files whole (migrations, packs and the openings'
// keeper are written whole and renamed), and what a later step needs from
// an earlier one is kept on the disk until it is used: period 00's openings
// in TEMPINV.DBF (a run that finds it restores from it, never saves again
// over it), and an older company's single prices in XDFAINV.DBF beside its
// tables (a run that finds it goes on as for an older company, whose order
// history the first run already made).
#pragma once

#include "common/done.h"

namespace inventory {

// The repair itself, after its question; what goes wrong is told.
[[nodiscard]] common::Done repair_inventory();

// ZQINV68(message, skip): asks with the message (none with skip, the
// default), then repairs.
void ZQINV68(const std::string& message = "", bool skip = true);

void register_inventory_repair_functions();

}  // namespace inventory
