#include "common/common.h"

#include "common/amount_words.h"
#include "common/card_picker.h"
#include "common/f4_lookup.h"
#include "common/helper_routines.h"
#include "common/messages.h"
#include "templates/templates.h"

namespace common {

void init_common() {
  static bool done = false;
  if (done) return;
  done = true;
  register_message_functions();
  register_template_functions();
  register_helper_routines();
  register_amount_words_functions();
  register_f4_lookups();
  register_card_picker();
}

}  // namespace common
