// Budgets: the accounting cards with this period's budget (PRESUP of their
// balance record), in the record-card browse whose actions are ZQINCPRE,
// ZQMODPRE and ZQELIPRE. Entering a budget is the installation's script
// "zqCon33", run on the card's record image with the balance record
// current under DAACON; only detail accounts take budgets.
#pragma once

#include <string>

namespace accounting {

// The browse's title: "Presupuesto mes :    " + the period's month name,
// a blank and the year of the company's start date.
std::string budget_title();

void ZQCON33();
void ZQINCPRE();
void ZQMODPRE();
void ZQELIPRE();

}  // namespace accounting
