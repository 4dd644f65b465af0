// OTROSAUDINV: the journal lines of the period's transfers (AUDITRANSF) and
// of its production (AUDSOLOPRD) made again from the costs their movement
// lines carry now (after a recalculation, say). For each document side a
// line per item account with the side's cost there, and a counter line on
// the account group of the other side's warehouse (production: of its
// work-in-progress and raw-material warehouses); each replaces the journal
// line of the same document kind, number and account, keeping its detail.
//
// The posted journal changes, so the balances change with it: each line's
// difference moves the balance records of its account and every level
// above (accounting/balance_update.h), as the posting does, and the books
// stay equal to the journal. A side whose voucher would no longer balance
// (its old counter line is on another account) is left as it is and
// listed. All or nothing against a kill or a full disk: an intent record
// beside the period journal names the lines taken out and put in and the
// balance changes first; OTROSAUDINV finishes a dead one before anything.
#pragma once

#include <string>
#include <vector>

namespace inventory {

enum class Reassignment { Transfers, Production };

struct ReassignmentRun {
  bool done = false;                   // written (else told why), or nothing to do
  size_t replaced = 0, added = 0;      // journal lines taken out and put in
  std::vector<std::string> unbalanced;  // document sides left as they were
};

// Without `ask`, no question (the caller asked).
[[nodiscard]] ReassignmentRun reassign_costs(Reassignment which, bool ask = true);

// Finishes a reassignment a killed run left; false after telling why not.
[[nodiscard]] bool settle_dead_reassignment();

void OTROSAUDINV();
void AUDITRANSF();
void AUDSOLOPRD();

void register_cost_reassignment_functions();

}  // namespace inventory
