#include "shared_start/shared_start.h"

#include "bills/bills_of_exchange.h"
#include "calculator/text_calculator.h"
#include "carry_forward/carry_forward.h"
#include "common/common.h"
#include "counters/counter_routines.h"
#include "forms/form_routines.h"
#include "forms/scroll_window.h"
#include "macros/keyboard_macros.h"
#include "migration/migration.h"
#include "reports/paging/report_paging.h"
#include "reports/paging/report_text_helpers.h"
#include "reports/table/table_report.h"
#include "terminal/port_map.h"
#include "terminal/serial_handles.h"
#include "terminal/terminal_params.h"
#include "terminal/terminal_setup.h"
#include "text_screens/text_screen_routines.h"

namespace shared_start {

void start_shared_helpers() {
  ui::register_table_report_functions();
  common::init_common();
  common::register_counter_routines();
  common::register_text_screen_routines();
  common::register_report_paging_functions();
  common::register_report_text_helpers();
  common::register_migration_functions();
  common::register_terminal_param_functions();
  common::register_terminal_setup_functions();
  common::install_port_printing();
  common::register_serial_port_functions();
  common::register_carry_forward_functions();
  common::register_form_routines();
  common::register_bills_of_exchange();
  common::register_keyboard_macros();
  common::register_text_calculator();
  common::register_scroll_window();
}

}  // namespace shared_start
