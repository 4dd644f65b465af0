// Argument checks shared by the standard function modules (strings,
// numbers, dates, arrays, TRANSFORM). A wrong argument type raises EG_ARG
// with the routine's name as the operation, the way every xBase routine
// reports it; optional arguments read as their defaults when NIL.
#pragma once

#include <climits>
#include <cmath>
#include <string>

#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/value.h"

namespace xb::stdfn {

[[noreturn]] inline void arg_error(const char* fn, const Args& args) {
  throw_error(EG_ARG, std::string("Argumento no válido en ") + fn, fn, args);
}

inline const std::string& str_arg(const char* fn, const Args& args, size_t i) {
  const Value& v = arg(args, i);
  if (!v.is_str()) arg_error(fn, args);
  return v.s();
}

inline double num_arg(const char* fn, const Args& args, size_t i) {
  const Value& v = arg(args, i);
  if (!v.is_num()) arg_error(fn, args);
  return v.n();
}

// A count or position: the number truncated toward zero and kept within
// the range of int.
inline long long to_count(double d) {
  if (std::isnan(d)) return 0;
  if (d > static_cast<double>(INT_MAX)) return INT_MAX;
  if (d < static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<long long>(d);
}

inline long long int_arg(const char* fn, const Args& args, size_t i) {
  return to_count(num_arg(fn, args, i));
}

// An optional numeric argument: NIL gives `def`.
inline long long opt_int(const char* fn, const Args& args, size_t i, long long def) {
  const Value& v = arg(args, i);
  if (v.is_nil()) return def;
  if (!v.is_num()) arg_error(fn, args);
  return to_count(v.n());
}

}  // namespace xb::stdfn
