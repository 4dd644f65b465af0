// ZQINV64: archived inventory documents (up to four, typed by kind and
// number) go back from the period's movement file to the pending file, to
// be changed and archived again. Their balances are left to the cost
// recalculation, which the closing message asks for; their stock per
// warehouse goes back at once through the script "ZQrevbod" (the inverse
// of "ZQinbod": an entry's quantity leaves its warehouse column, an exit's
// returns), so that archiving them again does not count it twice.
// Production documents are taken apart as the production left them: the
// consumption an adjustment recorded is deleted, a final production gives
// back the adjustment consumption it had absorbed, and the production
// documents leave the pending file altogether (they are made again from
// production).
//
// All or nothing: what the run does is named in an intent record beside
// the pending file ("ZQPDTINV.REV") before anything is written; a run
// killed half way is finished by the next opener of the pending file, so
// no line stays in both files (the next archive would count it twice) and
// no warehouse column moves twice. The pending and movement files are
// held alone meanwhile. Not available in a company of inventory kind "p".
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace inventory {

struct ReversalRun {
  bool done = false;                     // carried out (else told why)
  size_t lines = 0;                      // lines moved back
  bool production = false;               // production documents were among them
  std::vector<std::string> not_found;    // documents (kind + number) not in the period
};

// Moves the documents `documents` (kind, number) of the current period back
// to pending.
[[nodiscard]] ReversalRun reverse_documents(const std::vector<std::pair<std::string, std::string>>& documents);

// Finishes a reversal a killed run left (nothing when there is none); false
// after telling why not. The archive's settling asks it first.
[[nodiscard]] bool settle_dead_reversal();

// OK_TIPO(row): the kind typed in row `row` of the reversal's prompt is
// empty, left with Esc, or one of "EN", "SA", "AJ".
bool OK_TIPO(const std::string& row);

void ZQINV64();

void register_reversal_functions();

}  // namespace inventory
