// The journal entry's side of a ledger test: its tables opened as the entry
// opens them (the pending journal packed when nothing forbids it, then
// shared) and a voucher typed line by line and saved.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ledgertest {

struct EntryVoucher {
  std::string type = "NT";
  std::string number = "00000000";  // kept by a type without a counter
  std::string changing;             // the pending voucher's key it replaces
  std::vector<std::pair<std::string, double>> lines;  // account, amount
};

// Opens the entry's tables, types `v` and saves it (GRABAASIENTO); true when
// saved. The tables stay open for the caller to close.
bool save_in_journal_entry(const EntryVoucher& v);

}  // namespace ledgertest
