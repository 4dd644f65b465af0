#include "common/common.h"

#include "common/carry_forward.h"
#include "common/form_routines.h"
#include "common/helper_routines.h"
#include "common/messages.h"
#include "common/migration.h"
#include "common/templates.h"

namespace common {

void init_common() {
  static bool done = false;
  if (done) return;
  done = true;
  register_message_functions();
  register_template_functions();
  register_migration_functions();
  register_carry_forward_functions();
  register_helper_routines();
  register_form_routines();
}

}  // namespace common
