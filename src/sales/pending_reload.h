// A pending sales document opened again for change: its lines copied from
// the pending lines (PENDIENTE) into the terminal's work table (BUFFER) as
// the dialog edits them, and the down payments already recorded for it.
#pragma once

#include <string>

namespace sales {

// The lines of VTIPO + VNUMERO appended to the work table with the kind,
// number and date of the document in the dialog (XTIPO, XNUMERO,
// XEMISION); in VAT mode "3" (XRECARGO) the amount of a line with a VAT
// class is raised back by its VAT, rounded to G_REDONDEO decimals, since
// the save stored bases; the remaining order quantity is 9999999.99 (no
// order tie); the entry date and time are kept, or now when empty.
// Returns how many lines were copied.
int copy_pending_lines();

// The sum of the down payments the company table ZQPDTABF holds for the
// document `kind` + `number`.
double recorded_down_payment(const std::string& kind, const std::string& number);

}  // namespace sales
