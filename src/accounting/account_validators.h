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

// An amount-or-percentage entry (VALRET). The typed text, after a mark "X"
// or "*", is a percentage: without a width the result is base x
// percentage / 100 in units; with a width the typed value is an amount and
// the result its percentage of the base (value x 100 / base, to `decimals`
// decimals; 0 without a base). A plain number is accepted as the result,
// to the decimals the text shows. The text is rewritten as the result: STR
// with 10 digits and no decimals, or with width + 1 and the decimals; an
// entry field shows a value its valid clause rewrote once it accepts it,
// so a computed figure is accepted too (a refusal would keep the typed
// "X10" and compute it again on every try). After the Up key the field
// passes as typed. A text that is no number is refused unchanged.
struct AmountEntry {
  bool accepted = false;
  bool computed = false;  // the result was computed from a percentage mark
  double result = 0;
  std::string text;
};
AmountEntry amount_or_percentage(double base, double result, const std::string& text, int width, int decimals,
                                 int last_key);

}  // namespace accounting
