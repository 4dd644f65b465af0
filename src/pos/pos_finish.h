// The ticket's finish ("Dlg_Fin_Pos", ZQPTVFAC): the ticket totalled by the
// terminal's VAT mode, the payments typed (cash, cheque, card, credit) until
// nothing is owed, then register and print, register, retake or abandon.
// Retake and abandon need a supervisor's approval; a refused one brings the
// finish back (LNUEVOLOOP) with the payments as they were.
#pragma once

#include <string>

namespace pos {

enum class FinishAction { RegisterAndPrint = 1, Register = 2, Retake = 3, Abandon = 4 };

// The button's caption: a register action while something is owed reads
// "&Desactivado" (the button then does nothing).
std::string finish_caption(FinishAction action, bool settled);

// ZQPTVFAC: true when the ticket dialog may close; `leave` comes back true
// when the option is to end after it.
bool ZQPTVFAC(bool& leave);

// Prints the registered ticket through "zqImpPv2" and marks its header
// printed when the script says it printed (LIMPRIMIO). False when it did
// not print or the mark could not be written (told).
bool print_ticket(const std::string& kind, const std::string& number);

void register_pos_finish_functions();

}  // namespace pos
