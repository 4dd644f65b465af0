// Arguments of routines called by name, read with their defaults: a text
// (empty when the argument is not one), a whole number, a logical.
#pragma once

#include <string>

#include "xbase/functions.h"

namespace common {

inline std::string text_arg(const xb::Args& a, size_t i) {
  return xb::arg(a, i).is_str() ? xb::arg(a, i).s() : std::string();
}
inline int int_arg(const xb::Args& a, size_t i, int dflt) {
  return xb::arg(a, i).is_num() ? static_cast<int>(xb::arg(a, i).n()) : dflt;
}
inline bool log_arg(const xb::Args& a, size_t i, bool dflt) {
  return xb::arg(a, i).is_logical() ? xb::arg(a, i).l() : dflt;
}

// Runs a routine that answers nothing; its call by name returns NIL.
inline xb::Value none(void (*fn)()) {
  fn();
  return xb::Value();
}

}  // namespace common
