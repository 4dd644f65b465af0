// The instalment dialog of a financed sale ("Parámetros para Venta a
// Plazos" on "Dlg_Plazos"): the down payment, the number of monthly
// instalments, the monthly rate, the dates and the interest account; the
// series of instalments it builds, shown and editable in a grid; and the
// small window of the financial model.
//
// Reads the document's memory variables (XTOTAL_FAC, the three
// withholdings XRETEFAVOR, XRETIVA, XRETICA, XEMISION, MODIFICA with
// VTIPO/VNUMERO, NCUOTAINIC) and leaves the plan in ASERIE, LHAYSERIE,
// NCUOTAINIC, XNUMGIRO (instalments) and XINTERES (monthly rate); the
// down payment's rows in the terminal's temporpg.dbf (payment_form.h).
#pragma once

namespace sales {

// DLGVTAPLAZO: true when the plan was accepted (a series whose capitals
// sum to the amount financed, the down payment paid); false when the user
// cancelled: LVTAPLAZOS, ASERIE and LHAYSERIE are cleared then, and the
// caller unticks its instalment box. The interest account goes back into
// the company settings either way.
bool DLGVTAPLAZO();

// FORMULAPLZ: the financial model the plan follows.
void FORMULAPLZ();

// Registers every routine of instalment sales by name: the plan's
// (instalments.h), the payment form's (payment_form.h) and these.
void register_instalment_sale_functions();

}  // namespace sales
