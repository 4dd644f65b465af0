// "Plan Unico de Cuentas": the chart of accounts as a tree beside the
// chosen detail account's movements of the open period, with its opening
// balance, running balance and totals, printable as the account's
// subsidiary ledger. Reads only.
#pragma once

#include <string>
#include <vector>

#include "accounting/chart_tree_model.h"
#include "kit/dialog.h"

namespace kit {
class TTreeView;
}

namespace accounting {

// The chart window; closes every table when it ends.
void ARBOLLIBAUX();

// Opens this period's balances (DAACON) and journal on its code order
// (TRACON); false when either could not be opened (the user was told).
bool open_period_journal();
bool open_ledger_tables();

// Reads the accounting cards (MAESTRO, open) in code order into chart
// entries; a code met twice is reported once ("Revise su P.U.C. ...") and
// kept once.
std::vector<ChartEntry> read_chart_entries();
// Fills the tree with the chart (its bitmaps, fonts and rows).
void ARMARTREE2(kit::TTreeView& tree, const std::string& font_face = {}, int font_size = 0);

// The window's right-hand side, which a selection fills.
struct LedgerPane {
  kit::Grid grid;
  kit::Control caption;
  std::vector<kit::Control> totals;    // labels and values, hidden for groups
  kit::Control debits, credits, balance;  // the values
  AccountMovements movements;
  bool detail = false;
};

// The movements of the account `code` in the open period: its balance record
// (DAACON, through the card's APU_DAA) and its journal lines (TRACON on its
// code order). False, with the reason told, when they cannot be read.
bool read_movements(const std::string& code, AccountMovements& out);
// The selection handler: a group hides the grid and totals; a detail
// account shows its movements.
void CLICKTREE2(const kit::TTreeLink* node, LedgerPane& pane);
// Prints the shown movements as the listing "Libro Auxiliar"; tells where
// the listing went.
void print_ledger(const LedgerPane& pane);

void register_chart_tree_functions();

}  // namespace accounting
