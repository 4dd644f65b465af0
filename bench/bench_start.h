// What every benchmark over the program's screens and tables starts first,
// in the program's order: the offscreen application, the runtime, the
// engine, the screens, the shared helpers and the data layer. A benchmark
// then starts the subsystems it runs.
#pragma once

#include <cstdlib>

#include "data/data.h"
#include "dbf/engine.h"
#include "kit/app.h"
#include "shared_start/shared_start.h"
#include "ui/ui.h"
#include "xbase/runtime.h"

namespace bench {

inline void start_screens_and_data() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  kit::ensure_app();
  xb::init_runtime();
  dbf::init_engine();
  ui::init_ui();
  shared_start::start_shared_helpers();
  data::init_data();
}

}  // namespace bench
