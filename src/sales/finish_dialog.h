// The finish of a sales document ("Terminar" in the sales dialog): the
// summary "Dlg_Fin_Vta" with the totals, withholdings, discount and VAT
// mode, and the user's choice: register (and print), retake the lines or
// abandon the document.
#pragma once

#include <string>

#include "sales/finish_actions.h"

namespace sales {

// The lines of the work table summed (XTOTAL_PAR, XTOT_PAR3, XFLETE,
// XIVAFLETE, XCONSUMO); the number of lines.
int sum_work_lines();

// ZQTPRFAC: totals the work table, shows the summary and acts on the
// choice (sets CONFORME "S", "N" or "C"). True when the sales dialog may
// close: the document registered or abandoned, or an empty document left
// (LCANCTODO set when the user does not want another one). False on
// retake, and when the register did not store the document (told).
bool ZQTPRFAC();

// Registers ZQTPRFAC and keeps the tables of a cut save from packs.
void register_finish_functions();

}  // namespace sales
