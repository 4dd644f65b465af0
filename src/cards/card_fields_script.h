// The card dialogs' own fields (everything after the account and the key
// of customers, suppliers, salespeople, buyers and third parties) are shown
// by the installation's script "ZQGETPER", so that a company can change
// them without a new program.
#pragma once

#include <string>

namespace cards {

// Runs the script "ZQGETPER" with the card layout `layout` in the private
// CPANTPER (the installed script shows that layout's card in the caller's
// ODLGEDC). True when the card was accepted (CONFORME "S"). A script that
// shows no card is said and counts as cancelled (SALIR true).
bool ZQGETPER(const std::string& layout);

// Registers ZQGETPER by name (argument: the layout; without one the
// caller's CPANTPER, else the directory's layout).
void register_card_fields_script();

}  // namespace cards
