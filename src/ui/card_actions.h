// The add, modify and delete actions of a record card, found by name: the
// card does not know the area that owns its table. With the area code in
// XAPL ("COB", "INV", ...) the action "ZQMOD" calls the routine ZQMODCOB;
// with XAPL empty it runs the numbered script "ZQ6MOD" (the digit comes
// from the action's letters: 2 add "INC", 6 modify "MOD", 7 delete "ELI").
//
// The action runs with the card's work area selected and the card's area is
// selected again after it, whatever the action selected; an unknown routine
// goes to the error handler as any failed call does.
#pragma once

#include <string>

namespace ui {

// "ZQ" + digit + letters for an action such as "ZQINC"; empty when its
// letters are in neither list.
std::string card_script_name(const std::string& action);

// MENUH's values while each action runs.
enum class CardAction { Add = 1, Modify = 2, Delete = 3 };

// Sets MENUH and runs the action ("ZQINC", "ZQMOD", "ZQELI").
void run_card_action(CardAction which, int card_area);

}  // namespace ui
