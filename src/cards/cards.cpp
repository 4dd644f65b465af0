#include "cards/cards.h"

#include "cards/tax_routines.h"

namespace cards {

void init_cards() { register_tax_routines(); }

}  // namespace cards
