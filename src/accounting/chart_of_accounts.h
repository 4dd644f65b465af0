// The chart of accounts: the record-card browse of the accounting cards
// (MAESTRO, kind blank) with their names (NOMBRE) and this period's
// balance records (DAACON), and its add, modify and delete actions, which
// the browse calls by name (ZQINC/ZQMOD/ZQELI + "CON").
//
// Every accounting card has a name record and a balance record at the same
// record number in every balance file of the year, whether it was added
// from the chart option or in called mode (ZQCON6A).
#pragma once

#include <string>

namespace accounting {

// The option; `called` runs it in called mode (a new card opens in the
// modify dialog at once). Closes every table at the end.
void ZQCON31(bool called);
// The browse itself (needs the current period's balance file).
void ZQEDCON();
void ZQINCCON();
void ZQMODCON();
void ZQELICON();
// Option ZQCON6A: the chart in called mode.
void ZQCON6A();

}  // namespace accounting
