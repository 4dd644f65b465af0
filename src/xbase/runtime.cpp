#include "xbase/runtime.h"

#include "xbase/core_functions.h"

namespace xb {

// Each module of standard functions keeps one registration table; list it
// here once.
void init_runtime() {
  static bool done = false;
  if (done) return;
  done = true;
  register_core_functions();
}

}  // namespace xb
