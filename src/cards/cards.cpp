#include "cards/cards.h"

#include "cards/customer_cards.h"
#include "cards/directory.h"
#include "cards/tax_routines.h"

namespace cards {

void init_cards() {
  register_tax_routines();
  register_directory_routines();
  register_customer_card_routines();
}

}  // namespace cards
