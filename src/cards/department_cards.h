// The salesperson and purchasing department cards as the other areas reach
// them: their creation from a document screen (NEW_DPTO, through the
// department card's add ZQINCGES), the VALID of their account, and the
// card dialog's key field for the search buttons.
#pragma once

#include <string>

namespace cards {

// Runs the department card's add ZQINCGES for `kind` ("V" salesperson, "D"
// purchasing department) with the account, key and name given as the
// card's defaults; true when a card was written. Says so when the add is
// not installed.
bool NEW_DPTO(const std::string& account, const std::string& key, const std::string& name,
              const std::string& kind);

// VALID of a department card's account (MCODCONT): present, and a detail
// account of the chart; on success XCODIGO takes it.
bool EVALGES();

// TOMAELGET1: the control number of the open card dialog's entry field
// bound to MCLAVE, 0 when there is none.
int TOMAELGET1();

void register_department_card_routines();

}  // namespace cards
