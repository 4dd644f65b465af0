// Registering the delivery note of the dialog: its number from counter 5,
// its header in the pending delivery-note headers, its lines in the
// pending lines, the order lines it supplied and the option's number
// memory file (NUMALB.MEM); all or nothing (document_save_record.h). A
// changed note's new header and lines go in before its old ones go out.
//
// The note is read from the work table BUFFER and the memory variables of
// the delivery-note loop (XTIPO, XNUMERO, XEMISION, XPROV_CLI, MODIFICA,
// VTIPO, VNUMERO, LISTA_PEDIDO, XFNUMALB ...). The work table keeps the
// note as typed, so a save that fails leaves it to the user.
#pragma once

#include <string>
#include <vector>

#include "sales/document_save_record.h"

namespace sales {

// The sum of the amounts of the work table's live lines, in exact cents.
double delivery_note_total();

// The delivery-note header under `number`, by field name: customer, kind,
// number, price level, date, the open period (ALBPER), no invoice yet,
// sales account, salesperson, receivable account, payment reference,
// order, due date, withholding, warehouse, annulled, observations.
Row delivery_header_row(const std::string& number, bool annulled);

// Registers the note. False (told: the message says why and that nothing
// was written) when it was not stored: a note without lines, a negative
// total on a note not annulled, no number to take, a lock given up, a
// failed write undone. A note of total 0 (samples) is stored whole. A
// save finished after a failed write is stored, the failure told. On
// success XNUMERO (and for a new note VNUMERO) hold the number taken.
bool save_delivery_note();

}  // namespace sales
