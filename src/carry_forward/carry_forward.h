// Balance carry-forward between periods.
//
// An area keeps one balance table per period ("ZQDAACON.05"), parallel by
// record number: a card's balance is record n in every period. TRANSALDO
// opens period p+1 of each record with the closing values of period p,
// record number by record number (deleted records included, so the coupling
// never slips), from G_PERIODO up to the area's last period.
//
// Promise: a period whose next table is missing or holds fewer records is
// not carried at all, and the failure is reported (message, and a false
// result), never passed over in silence. Each target record is written under
// its record lock, waiting while another terminal holds it.
#pragma once

#include <string>
#include <vector>

namespace common {

// The balance table of an area ("CON", "BAN", "INV", "GES") for a period.
// Empty for an area without balance tables.
std::string balance_table_path(const std::string& area, int period);

// The areas with balance tables, in the order a new period's tables are put
// in place: "GES" last, whose table (ZQDAAGVE) says that a period exists.
const std::vector<std::string>& balance_areas();

// Writes into `work` the first state of `area`'s balance table for the
// period after the one whose table is `from`: `from`'s records under the
// same numbers and deletion marks, each with the closing values carried as
// TRANSALDO carries them and none of the period's own movement (debits,
// credits, budget, date of the last line). The file is flushed to disk
// before it returns. Throws dbf::DbfError or std::filesystem's error.
void write_next_period_balances(const std::string& area, const std::string& from, const std::string& work);

// TRANSALDO: true when every period up to the last was carried (or there was
// nothing to carry), false after a reported failure.
bool TRANSALDO();
// ZQCON64: the menu option that asks and carries.
void ZQCON64();
// QUITAPON: makes the current work area hold TAM records (CONTAR is its
// current count): blank records appended, or the records after TAM removed
// (the others keep their numbers and deletion marks).
void QUITAPON();

void register_carry_forward_functions();

}  // namespace common
