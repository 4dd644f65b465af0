// The finish of a purchase ("Terminar" in the purchase dialog): the
// summary "Dlg_Fin_Cmp" with the goods, the withholding rates, the other
// charges and their withholding and the VAT mode, and the user's choice:
// register (and print), retake the lines or abandon the purchase.
#pragma once

namespace purchases {

// For the reload of a saved purchase into the work table BUFFER (the
// current record of CABEZA): its other charges and their withholding go
// back into XTOTCARGO and XRET_CAR, and the charges its goods lines' costs
// carry are taken back out, so that a new save spreads them once.
void restore_saved_charges();

// ZQTPRCMP: totals the work table, shows the summary and acts on the
// choice (sets CONFORME "S", "N" or "C"). True when the purchase dialog
// may close: the purchase registered or abandoned, or an empty purchase
// left (LCANCTODO set when the user does not want another one). False on
// retake, and when the register did not store the purchase (told).
bool ZQTPRCMP();

void register_purchase_finish_functions();

}  // namespace purchases
