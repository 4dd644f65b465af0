#include "xbase/runtime.h"

#include "xbase/std_arrays.h"
#include "xbase/std_dates.h"
#include "xbase/std_numbers.h"
#include "xbase/std_strings.h"
#include "xbase/transform.h"

namespace xb {

// Each module of standard functions keeps one registration table; list it
// here once.
void init_runtime() {
  static bool done = false;
  if (done) return;
  done = true;
  register_std_strings();
  register_std_numbers();
  register_std_dates();
  register_std_arrays();
  register_transform();
}

}  // namespace xb
