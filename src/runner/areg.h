// AREG: appends a record to the current table and fills it from a list of
// values, another area's current record, or the variables named by a
// prefix.
//
// - An array: each value takes the first field of the target, in structure
//   order, not yet used, whose type is the value's type (a text read from a
//   memo field is a memo; a plain text never fills a memo field); a value
//   with no free field of its type is dropped. Writers therefore give their
//   values in the target's field order.
// - An alias (a text longer than one character): each field of that area's
//   current record goes to the target field of the same name; fields the
//   target lacks are skipped.
// - A prefix (one character): each target field takes the variable named
//   prefix + field name when it is visible and its value fits the field
//   (text for C and M, number for N, date for D, logical for L). A missing
//   or unfitting variable leaves its field blank; it never moves the values
//   of later fields.
// Any other source does nothing.
//
// The append goes through APPENDLOCK (net.h); when it is cancelled nothing
// is written. The record is locked with PROTEGER(0) while it is filled and
// released afterwards.
#pragma once

#include "xbase/value.h"

namespace runner {

// False when nothing was written (no table, an ignored source, the append
// cancelled).
[[nodiscard]] bool AREG(const xb::Value& source, bool no_append = false);

void register_areg_functions();

}  // namespace runner
