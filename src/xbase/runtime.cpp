#include "xbase/runtime.h"

#include "xbase/core_functions.h"
#include "xbase/keyboard.h"
#include "xbase/mem_file.h"
#include "xbase/std_output.h"
#include "xbase/std_set.h"
#include "xbase/std_files.h"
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
  // The evaluator's own routines first: LEN, EVAL, TYPE... are its own.
  register_core_functions();
  register_file_functions();
  register_memvar_functions();
  register_keyboard_functions();
  register_set_functions();
  register_output_functions();
  register_std_strings();
  register_std_numbers();
  register_std_dates();
  register_std_arrays();
  register_transform();
}

}  // namespace xb
