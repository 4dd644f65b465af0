// The dialog of entries, exits and adjustments ("DLG_ENT_SAL"): the
// document's header, the line being typed and the buffer's lines with the
// document's total.
#pragma once

#include <string>

namespace inventory {

// WENTSALAJS: runs the dialog over the open buffer; `cancel_all` is set
// when it is left with Esc while the buffer is empty.
void WENTSALAJS(bool& cancel_all, const std::string& title);

// ACCBTN3INV: gives the focus back to the grid and its buttons of the
// dialog on screen, the line being typed given up.
void ACCBTN3INV();

}  // namespace inventory
