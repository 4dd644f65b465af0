// The cards subsystem: customer and supplier cards, the third party
// directory and the tax identities. init_cards registers its routines by
// name; the program calls it once, after the accounting's.
#pragma once

namespace cards {

void init_cards();

}  // namespace cards
