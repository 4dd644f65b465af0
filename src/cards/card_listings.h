// The card grids' remaining actions, called by the record card with the
// area code "COB" for both kinds (the kind is the grid's XAPLICA): the
// card's frame, its display, the search by account and key, and the paged
// list of the kind's cards.
#pragma once

namespace cards {

void ZQMASCOB();  // the frame: nothing to draw before the card is shown
void ZQDISCOB();  // the current card in the card layout, display only
// Asks account and key and stands the grid on that card; false when the
// user gave up (a code not found is said and asked again).
bool ZQBUSCOB();
// The kind's cards through the report runner (output, range of codes):
// account, key, name, zone and telephone.
void ZQLSTCOB();

void register_card_listing_routines();

}  // namespace cards
