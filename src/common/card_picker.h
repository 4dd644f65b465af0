// The card picker of receivable and payable cards (ZQDETG4): a list of the
// lookup table F4DIREC (one row per card: kind, control account, directory
// key, name, tax number, balance) in the third-party pick list EDITORVSDIR,
// called by name. F4DIREC lives in the company folder (path in the public
// F4DIREC, bag in F4DIRECX1) and is created empty when missing; the
// receivable and payable lists fill it.
//
// On a choice the chart's MAESTRO is left on the chosen card and its
// directory key is kept in CCLVNEWEDVS. The picker closes F4DIREC again and
// gives back the F3, F4 and F7 handlers it took.
#pragma once

#include <string>

#include "xbase/value.h"

namespace common {

// Opens F4DIREC, creating the table and its tags when missing, in a new
// work area under that alias (or exclusively, for a rebuild); returns the
// area.
int open_card_lookup_table(bool shared = true);

// The pick list's columns over F4DIREC (B_M): account, key, name, tax
// number and balance.
xb::Value card_lookup_columns();

// ZQDETG4("COB" | "PAG"): true when a card was chosen.
bool ZQDETG4(const std::string& area);

void register_card_picker();

}  // namespace common
