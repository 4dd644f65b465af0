// The delivery-note dialog ("DLG_REMISIONES", title "Remisión"): the header
// of the note, the line being typed (item, warehouse, unit price, units per
// box, boxes, total units) and the grid of the note's lines over the
// terminal's work table (BUFFER). The delivery-note loop runs it once per
// note; "Terminar" hands over to the finish (ZQTPRALB), which decides
// whether it closes.
//
// The line routines (TVALBUL2, GRABAITEMREM, MODIITEMREM, ENCERAVARREM) and
// the finish are reached by name, so each part can come on its own; one not
// there yet is told as an option not available.
#pragma once

#include <string>

namespace sales {

// DLGASTALB: runs one delivery note; `leave` comes back true when the user
// left the option (picker cancelled, Esc on an empty note, accounting
// vouchers pending, a table that could not be opened).
void DLGASTALB(bool& leave);

// ACCBTN3REM: gives up the line being typed; the grid and its buttons take
// the focus back.
void ACCBTN3REM();

void register_delivery_dialog_functions();

}  // namespace sales
