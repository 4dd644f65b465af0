// The account validators every entry dialog shares: the journal entry,
// the commercial documents, production and the chart's own card call them
// by name. Each answers true or false and tells the user why on a refusal.
//
// They read the chart through the core aliases (MAESTRO ordered on
// APLICA+CODIGO, DIREC for the directory): an alias that is not open reads
// as "no such card". The chart's record position is left as it was found.
#pragma once

#include <string>

namespace accounting {

// The shape every account code must have: not beginning with ".", no
// "..", no "." in the 20th character. Blanks at the end are ignored.
bool code_shape_ok(const std::string& code);

// True when `code` (trimmed) is an accounting card (kind blank).
bool is_account_card(const std::string& code);

// A code for a journal line: empty passes; otherwise it must have the
// right shape ("Código inválido") and be a detail account of the chart.
bool VALIDCODCONT(const std::string& code);
// A non-empty code of the right shape whose parent level exists; false
// as well when the user's last key was Esc.
bool CHECK_CONT(const std::string& code);
// The code of a new account: the right shape, not an account yet
// ("Registro ya existe"; silent while a grid is being edited) and its
// parent level an account ("Nivel anterior del código no existe": the
// entry variable MCODIGO is then emptied). Without an argument it checks
// MCODIGO.
bool ECONVAL(const std::string& code);
// The third party's name from the directory, or " No registrado " + 21
// blanks; for customers (CTA_APLICA "C") also their address lines, phones
// and remarks in XDIREC1..XDIREC4, XTLF1, XTLF2 and XOBSERVA.
std::string NOMDIGES(const std::string& key);
// True (after telling the user) when the pending journal holds a line: a
// commercial document may not be written before it is posted.
bool SIHAYPDTCNT();

}  // namespace accounting
