// Standard array functions: ARRAY, AADD, ASCAN, ASORT, AEVAL, ACOPY, ADEL,
// AINS, ASIZE, ATAIL, ACLONE, AFILL.
//
// Arrays are shared by reference: every routine here changes the array it
// is given in place (and returns it where xBase does). Positions are
// 1-based; a start or count outside the array is clipped to it, never an
// error. Closures passed to ASCAN, ASORT and AEVAL may raise errors: those
// pass through unchanged, and ASORT then leaves the array as it was.
#pragma once

#include "xbase/value.h"

namespace xb {

// ARRAY(n1, n2, ...): nested arrays of NIL.
ArrayPtr make_array(const std::vector<long long>& dims);

// ACLONE: a deep copy; nested arrays are copied too (an array that
// contains itself is copied once, keeping the same shape).
ArrayPtr clone_array(const ArrayPtr& a);

// ASORT's order without a closure: ascending by compare_values with whole
// texts compared (trailing blanks ignored).
bool default_sort_less(const Value& x, const Value& y);

// Registers the routines of this module in the function table.
void register_std_arrays();

}  // namespace xb
