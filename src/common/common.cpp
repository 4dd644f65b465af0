#include "common/common.h"

#include "common/amount_words.h"
#include "common/bills_of_exchange.h"
#include "common/card_picker.h"
#include "common/carry_forward.h"
#include "common/f4_lookup.h"
#include "common/form_routines.h"
#include "common/helper_routines.h"
#include "common/keyboard_macros.h"
#include "common/messages.h"
#include "common/report_paging.h"
#include "common/report_text_helpers.h"
#include "common/scroll_window.h"
#include "common/text_calculator.h"
#include "templates/templates.h"

namespace common {

void init_common() {
  static bool done = false;
  if (done) return;
  done = true;
  register_message_functions();
  register_template_functions();
  register_carry_forward_functions();
  register_helper_routines();
  register_amount_words_functions();
  register_report_paging_functions();
  register_report_text_helpers();
  register_form_routines();
  register_f4_lookups();
  register_bills_of_exchange();
  register_card_picker();
  register_keyboard_macros();
  register_text_calculator();
  register_scroll_window();
}

}  // namespace common
