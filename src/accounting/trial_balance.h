// The trial balance (BALANCE DE COMPROBACION): every accounting card in
// code order with its opening balance, debits, credits and closing balance;
// a group's heading before its accounts and its total after them, for every
// depth a 20-character code allows; "TOTAL FINAL" over the detail accounts.
//
// The final total sums detail accounts while a group's balance record holds
// every line posted under it, the group card's own included: a line posted
// on a group card shows only in the group. So the layout also sums the
// top groups shown and says when they differ from "TOTAL FINAL".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "accounting/report_text.h"

namespace accounting {

struct TrialCard {
  std::string code;  // trimmed
  std::string name;
  std::optional<Cents> opening, debits, credits;
};

struct TrialBalanceLayout {
  // The lines printed when the walk reaches card i (its heading or line and
  // the totals of the groups that close after it).
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> final_lines;
  CentsSum opening, debits, credits;
  CentsSum top_opening, top_debits, top_credits;  // the shallowest groups shown
  bool differs = false;
  bool overflow = false;
};

// `shallowest`: the shallowest level shown (0: every level). Cards above it
// (other than codes without points) are passed over. `check_groups`: the
// cards run to the chart's end, so the top groups must add up to the final
// total.
TrialBalanceLayout lay_out_trial_balance(const std::vector<TrialCard>& cards, int shallowest,
                                         bool check_groups = true);

// The column headings of the report.
inline constexpr const char* kTrialBalanceHeading =
    "CODIGO               NOMBRE DE LA CUENTA                     SALDO ANTERIOR                  DEBE"
    "                 HABER          SALDO ACTUAL";

void ZQCON54();
void ZQHCON54();
void ZQDCON54();
void ZQFCON54();

}  // namespace accounting
