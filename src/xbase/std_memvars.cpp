// The registered forms of SAVE TO and RESTORE FROM.
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"

namespace xb {

namespace {

// __MVSAVE(file, mask, include): SAVE TO file ALL LIKE mask (include .T.)
// or ALL EXCEPT mask (include .F.). A missing mask saves everything.
Value mv_save(Args& a) {
  std::string mask = arg(a, 1).is_str() ? arg(a, 1).s() : std::string("*");
  bool include = arg(a, 2).is_logical() ? arg(a, 2).l() : true;
  save_memvars(arg(a, 0).s(), mask, include);
  return Value();
}

// __MVRESTORE(file, additive): the restored privates belong to the routine
// that called __MVRESTORE, one frame below the frame the call pushed.
Value mv_restore(Args& a) {
  int caller = proc_name(0) == "__MVRESTORE" ? 1 : 0;
  restore_memvars(arg(a, 0).s(), arg(a, 1).l(), caller);
  return Value();
}

}  // namespace

void register_memvar_functions() {
  register_functions({
      {"__MVSAVE", mv_save},
      {"__MVRESTORE", mv_restore},
  });
}

}  // namespace xb
