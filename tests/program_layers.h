// The layers under the business areas, started as the program starts them
// (offscreen): the runtime, the table engine, the GUI routines, the shared
// helpers and the table access layer, each registering its routines by name
// in the program's order (the first registration of a name wins). Test
// programs of an area start these, then register their own stand-ins and
// the area.
#pragma once

#include <cstdlib>

#include "common/common.h"
#include "data/data.h"
#include "dbf/engine.h"
#include "every_right.h"
#include "kit/app.h"
#include "shared_start/shared_start.h"
#include "ui/ui.h"
#include "xbase/runtime.h"

namespace testsupport {

// The shared helpers and the subsystems over them, in the program's order
// (src/app/main.cpp).
inline void init_shared_helpers() {
  shared_start::start_shared_helpers();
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
