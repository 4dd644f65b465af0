#include "ui/ui.h"

#include "kit/routines.h"
#include "runner/runner.h"
#include "ui/alert.h"
#include "ui/error_handler.h"
#include "ui/oem.h"
#include "ui/owner_menu.h"
#include "ui/registration.h"
#include "ui/table_pick_source.h"

namespace ui {

void init_ui() {
  static bool done = false;
  if (done) return;
  done = true;
  // First: the error handler and these two replace every other routine of
  // their names.
  init_error_handler();
  register_alert_functions();
  register_oem_functions();
  // The kit's message boxes by name, early enough that start-up failures
  // reported through MSGSTOP are shown.
  kit::register_kit_routines();
  // The screens run scripts and lock records through the runner.
  runner::init_runner();
  register_calendar_functions();
  register_drawing_functions();
  register_printing_functions();
  register_owner_menu_functions();
  register_raised_say_functions();
  register_meter_functions();
  register_box_functions();
  register_progress_functions();
  register_pick_list_functions();
  register_copy_functions();
  register_misc_functions();
  register_area_functions();
  register_record_pick_list_functions();
  register_record_card_functions();
  register_grid_stabilise_functions();
  register_f4_popup_functions();
  register_select_browse_functions();
  register_table_editor_functions();
  register_print_format_functions();
  register_option_dialog_functions();
  register_text_browse_functions();
  register_code_table_editor_functions();
  register_third_party_pick_list_functions();
  register_small_editor_functions();
  set_table_pick_source(make_table_pick_source);
}

}  // namespace ui
