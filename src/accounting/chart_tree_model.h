// What the chart window shows, apart from the screen: the chart's entries
// placed as a tree, and one account's movements with its opening balance,
// running balance and totals.
//
// Depth: a group code ("1.1.05.") is as deep as its points, a detail code
// ("1.1.05.05") one deeper; a code without points is not placed. Every
// depth a 20-character code can reach is placed, each entry under the last
// entry placed one depth higher (or, when that depth has no entry since the
// entry above it, under the nearest shallower one, so nothing is dropped).
// Each node keeps its code in its Cargo: the code is never read back from
// the text the user sees.
//
// Sums are exact cents; a sum past kMaxCents is reported, never wrapped.
#pragma once

#include <string>
#include <vector>

#include "accounting/cents.h"

namespace kit {
class TTreeView;
class TTreeLink;
}  // namespace kit

namespace accounting {

struct ChartEntry {
  std::string code;  // trimmed
  std::string name;
  int depth = 0;
  bool detail = false;
};

int chart_depth(const std::string& code);
// A node's text: the code, two blanks and the name.
std::string chart_node_text(const ChartEntry& e);
// The bitmaps of the chart tree, in the order their numbers refer to.
const std::vector<std::string>& chart_bitmaps();
// Places the entries under the tree's root; returns how many were placed.
int place_chart(kit::TTreeView& tree, const std::vector<ChartEntry>& entries);
// The code a node keeps; empty for none.
std::string node_code(const kit::TTreeLink* node);
bool node_is_detail(const kit::TTreeLink* node);

struct MovementRow {
  std::string date, voucher, document, description, party;
  Cents debit = 0, credit = 0, balance = 0;
};

struct AccountMovements {
  std::vector<MovementRow> rows;
  Cents debits = 0, credits = 0, balance = 0;
  bool overflow = false;  // a sum passed kMaxCents: the totals are not shown
};

// The "SALDO ANTERIOR" row: the accumulated debits of earlier periods, the
// opening balance minus them shown without sign, and the opening balance.
AccountMovements start_movements(Cents debit_acc, Cents opening);
// One journal line of the account: a positive or zero amount adds to the
// debits, a negative one (made positive) to the credits; the row carries the
// running balance.
void add_movement(AccountMovements& m, MovementRow row, Cents amount);

// The grid's headings and one row's cells as the window shows them.
const std::vector<std::string>& movement_headings();
std::vector<std::string> movement_cells(const MovementRow& r);
// An amount as the ledger prints it: signed, grouped, always two decimals
// ("##,###,###,###,###.##"), so cents show and a column of figures lines up.
std::string movement_amount(Cents c);

}  // namespace accounting
