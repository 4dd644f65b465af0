// The layers under the business areas, started as the program starts them
// (offscreen): the runtime, the table engine, the GUI routines, the shared
// helpers and the table access layer, each registering its routines by name
// in the program's order (the first registration of a name wins). Test
// programs of an area start these, then register their own stand-ins and
// the area.
#pragma once

#include <cstdlib>

#include "bills/bills_of_exchange.h"
#include "calculator/text_calculator.h"
#include "carry_forward/carry_forward.h"
#include "common/common.h"
#include "counters/counter_routines.h"
#include "data/data.h"
#include "dbf/engine.h"
#include "every_right.h"
#include "forms/form_routines.h"
#include "forms/scroll_window.h"
#include "kit/app.h"
#include "macros/keyboard_macros.h"
#include "migration/migration.h"
#include "reports/paging/report_paging.h"
#include "reports/paging/report_text_helpers.h"
#include "reports/table/table_report.h"
#include "terminal/port_map.h"
#include "terminal/terminal_params.h"
#include "terminal/terminal_setup.h"
#include "text_screens/text_screen_routines.h"
#include "ui/ui.h"
#include "xbase/runtime.h"

namespace testsupport {

// The shared helpers and the subsystems over them, in the program's order
// (src/app/main.cpp).
inline void init_shared_helpers() {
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
  common::register_carry_forward_functions();
  common::register_form_routines();
  common::register_bills_of_exchange();
  common::register_keyboard_macros();
  common::register_text_calculator();
  common::register_scroll_window();
}

// The layers up to the shared helpers: the runtime, the engine, the runner
// (started by the screens), the screens and the shared helpers.
inline void start_helper_layers() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  kit::ensure_app();
  xb::init_runtime();
  dbf::init_engine();
  ui::init_ui();
  init_shared_helpers();
  log_in_with_every_right();
}

inline void start_program_layers() {
  start_helper_layers();
  data::init_data();
}

}  // namespace testsupport
