// The totals of a counter ticket: the sales documents' totals
// (sales::compute_totals: one rounding rule, R at G_REDONDEO, for every
// figure shown and stored) under the terminal's VAT mode and the ticket's
// document discount, without withholdings: a ticket carries none. So the
// footer of the ticket's grid, the finish, the save and CALCTPV give the
// same figures, and the base and VAT the finish shows add up to the total
// it asks to be paid.
//
// VAT modes of a terminal: "0" no VAT, "1" prices without VAT (VAT added),
// "2" VAT added plus surcharges and the consumption tax, "3" prices with
// VAT included (the VAT is shown, never added).
#pragma once

#include <vector>

#include "sales/document_totals.h"

namespace pos {

// The ticket's totals over `lines` in mode `mode` with the document
// discount `discount` %, at the rates and rounding of the memory variables.
sales::DocumentTotals ticket_totals(const std::vector<sales::TotalsLine>& lines, char mode, double discount);

// The terminal's VAT mode for the ticket: the one stored when the ticket
// opened (XRECARGOPV), else the terminal parameter LPARMTPIVP, else "1".
char ticket_vat_mode();

// CALCTPV(): the ticket total of the work table BUFFER under XDESCUENTO
// and the ticket's mode; leaves the class VAT in XTOT_A..D, the surcharges
// in XTOT_AS..DS and the bases in BASE_A..D.
void register_pos_total_functions();

}  // namespace pos
