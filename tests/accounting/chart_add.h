// The chart's "include account" as the ledger tests drive it: a scratch
// company whose chart can take a new account, and the user filling an
// account's card in the chart of accounts.
#pragma once

#include <string>
#include <vector>

#include "accounting/ledger_folder.h"

namespace ledgertest {

// The names table and the current balance bag the chart opens with (the
// chart and the balance files of 00 and 01 are the folder's).
void prepare_chart(LedgerFolder& f);

// The chart, its names and the current balances open as the chart's
// browse leaves them (false when the balances could not be opened).
bool open_chart();

// The user fills the card of `code` named `name` and accepts it; a message
// box is accepted and its text kept in `told`. The tables are left open.
void add_in_chart(const std::string& code, const std::string& name, std::vector<std::string>& told);

}  // namespace ledgertest
