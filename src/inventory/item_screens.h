// The item master's text-mode screens, the rebuild of its code index and
// the area's reindex.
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
// ZQINV67: the inventory area's reindex (common::ZQRENTX for "INV"): its
// task script "ZQtask3" rebuilds every bag of the current period and
// squares the stock per warehouse, telling what it mended. Without `skip`
// the question MEN4 is asked first. False when refused or not confirmed.
bool ZQINV67(bool skip = true);

}  // namespace inventory
