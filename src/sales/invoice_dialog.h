// The sales document dialog ("DLG_VENTAS"): a sales invoice, return, sales
// order or quotation typed as a header, the line being typed and the grid
// of the document's lines over the terminal's work table (BUFFER). The
// document loop runs it once per document; "Terminar" hands over to the
// finish-and-save, which decides whether it closes.
#pragma once

#include <string>

namespace kit {
class Dialog;
}

namespace sales {

// DLGASTFAC: runs one document; `leave` comes back true when the user left
// the whole option (pending picker cancelled, Esc on an empty document,
// the accounting pending vouchers not posted).
void DLGASTFAC(bool& leave);

// The sales history of the period (orders and quotations: their own
// history) as TRAFAC, for the number check; made from its template when
// the period has none yet. False when it could not be opened (told).
bool open_document_history();

// ACCBTN3FAC: gives up the line being typed; the grid and its buttons take
// the focus back.
void ACCBTN3FAC();

// The dialog's title by the running option.
std::string document_title();

// For the pickers the function keys open inside the dialog: the header's
// names shown again, and the focus to the item field.
void show_header_in_dialog();
void focus_item_field();
// After lines reached the work table from outside the line entry (the
// delivery notes of F8, the order lines of F7): the grid and the running
// totals shown again in the document dialog open.
void refresh_document_lines();

// Choosing a kind does not move the focus, so a number still being typed
// in the number `field` has not reached XNUMERO: takes it as leaving the
// field would, or the number check works on the old number and the refresh
// wipes the typed one.
void take_typed_number(kit::Dialog& dlg, int field);

// The dialog, its header checks and its function keys, by name.
void register_invoice_dialog_functions();

}  // namespace sales
