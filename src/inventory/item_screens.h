// The item master's text-mode screens and the rebuild of its code index.
#pragma once

namespace inventory {

// The card frame and the card display of the current item (the layout
// "ZQDFAINV.PAN" shown without and with its values).
void ZQMASINV();
void ZQDISINV();
// The paged list: 14 items a page, code, name, location and price A.
void ZQLSTINV();
// Erases the master's three index bags and builds the code order anew with
// the master held exclusively; the other orders are built by the next
// opening that names them.
void BORRINDINV();

}  // namespace inventory
