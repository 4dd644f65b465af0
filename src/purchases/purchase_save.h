// Registering the purchase of the dialog: its number, its header and lines
// in the pending tables (ZQPDTCMP, ZQPDTGIN), the order lines it received,
// the supplier price history and the option's number memory file; all or
// nothing through the commercial documents' save record
// (sales/document_save_record.h).
//
// The document is read from the work table BUFFER and the memory variables
// of the purchase loop and summary (XTIPO, XNUMERO, XEMISION, XVENCE,
// XPROV_CLI, XCTA_CXP, XCTA_COMPRA, XDP_COMPRA, XTIPO_DOC, XNUM_DOC,
// XBODEGA, the summary's VAT mode, charges and withholdings, PEDIDO,
// MODIFICA, VTIPO, VNUMERO, LISTA_PEDIDO, XFNUMDOC). The totals stored are
// worked out again from the lines with the summary's rates and charges, so
// the header always adds up to its lines. The work table is left as it
// was: the costs with their share of the other charges, a return's negative
// quantities and the document's number go only into the rows written, so a
// save that fails leaves the user the purchase as typed.
#pragma once

#include <string>

namespace purchases {

// The counter a purchase document takes: 6 for invoices, 7 for orders.
int purchase_counter(bool order);

// Registers the purchase. False (told: the message says why and that
// nothing was written) when it was not stored: no lines, a quantity
// received beyond what its order line still has open (read again under the
// orders' lock), no number, a lock given up, a failed write undone. A
// purchase worth 0 is stored whole. A changed purchase moves what its
// received lines gave their order lines by the difference. A save finished
// after a failed write is stored, the failure told.
bool save_purchase_document();

}  // namespace purchases
