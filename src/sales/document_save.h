// Registering the sales document of the dialog: its number, its header and
// lines in the pending tables, the order lines it supplied, its down
// payment with the cash receipt, its conversion rows, the option's number
// memory file; all or nothing (document_save_record.h).
//
// The document is read from the work table BUFFER and the memory variables
// of the document loop (XTIPO, XNUMERO, XEMISION, XPROV_CLI, MODIFICA,
// VTIPO, VNUMERO, the totals of the finish, LISTA_PEDIDO, LVTAPLAZOS,
// NCUOTAINIC, LHAYSERIE, NLAFAC, XFNUMFAC ...). The work table is left as
// it was: the amounts stored (bases in VAT mode "3") are worked out on the
// rows written, so a save that fails leaves the user the document as typed.
#pragma once

#include <string>
#include <vector>

#include "common/done.h"
#include "sales/document_rows.h"
#include "sales/document_save_record.h"

namespace sales {

// The counter a new document of the loop takes: 1 (or 21 + the series
// chosen, NLAFAC, for a further series) for invoices, 3 for orders, 4 for
// quotations; 0 for returns, which keep their typed number.
int document_counter(const std::string& kind, bool order, bool quotation, int series);

// Why the instalment series (ASERIE, when LVTAPLAZOS and LHAYSERIE) no
// longer fits the document: its capitals no longer add up to what the
// document leaves to finance, the total less the withholdings and the down
// payment, because the total moved after the series was built. Empty when
// it fits or there is no series.
std::string instalment_series_misfit();

// Registers the document. False (told: the message says why and that
// nothing was written) when it was not stored: a document without lines, an
// instalment series that no longer fits it, no number to take, a lock given
// up, a failed write undone. A document whose total is 0 (samples, a free
// delivery) is stored whole, with its number. A save finished after a
// failed write is stored, the failure told.
bool save_sales_document();

// Abandoning the document: the payment form's scratch rows and the series
// are dropped; the company tables stay as they were.
void abandon_sales_document();

}  // namespace sales
