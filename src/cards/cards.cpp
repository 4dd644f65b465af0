/*
 * Makes the cards subsystem's routines callable by name from scripts. Each module's registration
 * function is called in a fixed sequence, and nothing is returned or checked.
 */
#include "cards/cards.h"

#include "cards/card_fields_script.h"
#include "cards/card_listings.h"
#include "cards/card_lookup_rebuild.h"
#include "cards/card_on_the_fly.h"
#include "cards/commission_table.h"
#include "cards/commercial_validators.h"
#include "cards/customer_cards.h"
#include "cards/department_actions.h"
#include "cards/department_cards.h"
#include "cards/department_options.h"
#include "cards/directory.h"
#include "cards/directory_routines.h"
#include "cards/directory_screens.h"
#include "cards/guide_popup.h"
#include "cards/lookup_rows.h"
#include "cards/normalisation_dialog.h"
#include "cards/tax_routines.h"
#include "cards/window_effects.h"

namespace cards {

// Nothing here is guarded, so each call registers every module's names again.
void init_cards() {
  register_tax_routines();
  register_directory_routines();
  register_customer_card_routines();
  register_directory_screen_routines();
  register_directory_routines_by_name();
  register_card_fields_script();
  register_department_card_routines();
  register_department_option_routines();
  register_department_action_routines();
  register_card_listing_routines();
  register_on_the_fly_routines();
  register_commercial_validators();
  register_card_lookup_rebuild();
  register_normalisation_routines();
  register_guide_routines();
  register_window_effect_routines();
  register_commission_table_routines();
  register_lookup_row_routines();
}

}  // namespace cards
