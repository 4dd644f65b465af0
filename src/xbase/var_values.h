// A memory variable read as a number or as a flag, the way the screens
// and their scripts test them: a variable of another type counts as 0 or
// false, so a script that left it empty does not stop the screen.
#pragma once

#include <string_view>

#include "xbase/memvars.h"

namespace xb {

inline double var_number(std::string_view name) {
  const Value v = get_var(name);
  return v.is_num() ? v.n() : 0;
}

inline bool var_flag(std::string_view name) {
  const Value v = get_var(name);
  return v.is_logical() && v.l();
}

}  // namespace xb
