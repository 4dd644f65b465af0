// The inventory movement vouchers: entries (ZQINV41), exits and transfers
// (ZQINV42, transfers while the menu action sets TRANSINV) and adjustments
// (ZQINV43). Each lets the user write documents line by line in the
// terminal's buffer, keep them in the pending file ZQPDTINV, reopen pending
// ones to change or delete them, print them and archive them at once
// (ZQINV45, by name).
//
// DLGASTINV runs one voucher: the pending picker, then the dialog of
// entries, exits and adjustments (WENTSALAJS) or of transfers (WTRANSF, by
// name). The dialogs end through FINASIENTINV, which stores the document
// (movement_save.h) and says what the option does next.
#pragma once

#include "inventory/movement_save.h"

namespace inventory {

// What the voucher on screen is and what the user asked for at its end.
struct VoucherRun {
  MovementState state;
  bool print = false;  // print the stored document
  bool post = false;   // archive at once
};
// The voucher being run (one at a time: the dialogs are modal).
VoucherRun& voucher_run();

// The tables of a voucher: the core set, the item balances and master,
// the warehouses (bod) and the pending file (packed first when no one else
// has it open; an archive that died finished and a store left cut short
// settled). False when one could not be opened (told by the table layer),
// or while another terminal archives (told, archive.h).
bool open_voucher_tables();
// The terminal's buffer G_CAMINO + USER + "ZQwo1inv.dbf" made afresh from
// the movement file's template, open as BUFFER; false when it cannot be.
bool open_movement_buffer();
// Closes the buffer and erases it with its index and copy file.
void close_movement_buffer();
// The buffer holding the pending document's lines, indexed on the record
// number, and the header (XNUMERO, XFECHA_TRA, XPROV_CLI, ...) from its
// first line.
void load_document(const MovementDocument& doc);

// One voucher of kind XTIPO; `cancel_all` is set when the user left the
// option (Cancelar in the picker, Esc on an empty voucher).
void DLGASTINV(bool& cancel_all);

// The end-of-document menu: true when the dialog is to close. Storing
// sets OAP99:lPrint, OAP99:lContabilz and OAP99:cElDocImp.
bool FINASIENTINV();

// Prints the document OAP99:cElDocImp names (report key "25", form
// "MVINV") where the output script "zqInfor" says.
void SELECFRMINV();

void ZQINV41();
void ZQINV42();
void ZQINV43();

void register_movement_voucher_functions();

}  // namespace inventory
