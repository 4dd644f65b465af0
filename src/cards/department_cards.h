// The salesperson and purchasing department cards: their add ZQINCGES with
// the card dialog ZQGETGES (the kind is M_APLICA, "V" or "D"), their
// creation from a document screen (NEW_DPTO), the VALIDs of their accounts,
// and the card dialog's key field for the search buttons.
#pragma once

#include <string>

namespace cards {

// The card dialog on the directory's image, MCODCONT and, for a
// salesperson, MTABLA, MCGLOB and MCCC; true when accepted.
bool ZQGETGES(const std::string& title);

// Adds a card of the kind M_APLICA through ZQGETGES (department_add.h);
// true when the card is there after (written now or before).
bool ZQINCGES();

// Runs ZQINCGES for `kind` ("V" salesperson, "D" purchasing department)
// with the account, key and name given as the card's defaults (a key the
// directory holds brings its record); true when the card is there after.
bool NEW_DPTO(const std::string& account, const std::string& key, const std::string& name,
              const std::string& kind);

// VALID of a department card's account (MCODCONT): present, and a detail
// account of the chart; on success XCODIGO takes it.
bool EVALGES();

// VALID of an account of the card (`var`: MCODCONT, or MCCC for the linked
// payable account): not a group code, and a detail account of the chart.
bool EVALGES2(const std::string& var);

// TOMAELGET1: the control number of the open card dialog's entry field
// bound to MCLAVE, 0 when there is none.
int TOMAELGET1();

// Older salesperson files lack the commission settings or the period's
// figures: each period's file takes the template's structure, its records
// in place.
void bring_salesperson_files_up_to_date();

void register_department_card_routines();

}  // namespace cards
