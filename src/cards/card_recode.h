// Changing a customer or supplier card's code (its account part, its
// third party key or both) everywhere the code is written: the document
// ledger and the pending documents of its kind, the pending journal and the
// journal of every period (the sub-ledger lines of the card), its balance
// record in every balance file of the year, its F4Direc row (appended when
// the card has none) and, last, the card itself. Lines left on the old code would have no card: the pending
// documents would never archive and the ledger would lose the card's
// history.
//
// Every file is opened and file-locked before the first write, so a change
// is refused (nothing written) while another terminal holds one of them. A
// record beside the company's tables (ZQMODCOB.REN / ZQMODPAG.REN) names
// the change before the first write and goes after the last; replacing a
// code is idempotent, so a change a kill cut short is finished at the next
// opening of the card grid.
#pragma once

#include <cstdint>
#include <string>

namespace cards {

struct CardRecode {
  char kind = 'C';                // 'C' receivable, 'P' payable
  uint32_t balance_record = 0;    // the card's APU_DAA
  std::string old_account, old_key;  // trimmed
  std::string new_account, new_key;
};

// Whether the card has lines in the document ledger, the pending documents,
// the pending journal or the journal of any period (a file that cannot be
// read counts as having them).
bool card_has_lines(char kind, const std::string& account, const std::string& key);

// Needs the core tables open (MAESTRO). False after telling the user why;
// a refusal (a file held elsewhere, the new code taken) writes nothing.
bool recode_card(const CardRecode& change);

// Finishes a change of `kind` cut short; false when it could not (told).
bool settle_card_recode(char kind);

}  // namespace cards
