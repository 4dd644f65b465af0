// The purchase dialog ("DLG_COMPRAS", title "Factura de Compra", orders
// "Pedido de Compra"): the header of the purchase (number, kind, date,
// payable account and supplier with his name and tax id, payment kind and
// number), the line being typed (item, VAT class, unit, warehouse,
// quantity, unit cost) and the grid of the purchase's lines over the
// terminal's work table (BUFFER) with the running goods, VAT and total.
// The purchase loop runs it once per document; "Terminar" hands over to
// the summary ZQTPRCMP, which decides whether it closes.
//
// The line routines (TVALCMP, TVALCANCMP, GRABAITEMCMP, MODIITEMCMP,
// ENCERAVARCMP) and the summary are reached by name, so each part can come
// on its own; one not there yet is told as an option not available.
#pragma once

namespace purchases {

// DLGASTCMP: runs one purchase; `leave` comes back true when the user left
// the option (picker cancelled, Esc on an empty purchase, accounting
// vouchers pending, a table that could not be opened).
void DLGASTCMP(bool& leave);

// ACCBTN3CMP: gives up the line being typed; the grid and its buttons take
// the focus back.
void ACCBTN3CMP();

void register_purchase_dialog_functions();

}  // namespace purchases
