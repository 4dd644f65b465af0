#include "ui/ui.h"

#include "ui/alert.h"
#include "ui/oem.h"
#include "ui/registration.h"

namespace ui {

void init_ui() {
  static bool done = false;
  if (done) return;
  done = true;
  // First: these two replace every other routine of their names.
  register_alert_functions();
  register_oem_functions();
  register_calendar_functions();
  register_box_functions();
  register_progress_functions();
  register_pick_list_functions();
  register_copy_functions();
  register_misc_functions();
}

}  // namespace ui
