// Ordering and equality of values, as the xBase operators define them.
//
// Texts compare as plain bytes (CP1252), the order the indexes keep. Under
// SET EXACT OFF, "=" and the ordering operators compare a text only up to
// the length of the right operand (so "ABC" = "AB" is true and "" matches
// anything); "==" always compares whole texts. Numbers compare by value,
// dates by day number (blank first), logicals .F. < .T.
#pragma once

#include "xbase/value.h"

namespace xb {

// <0, 0, >0. Mismatched types order by type letter (callers that must reject
// a mismatch check the types first). `exact` chooses whole-text comparison.
int compare_values(const Value& a, const Value& b, bool exact);

// "=" under the current SET EXACT, and "==".
bool values_equal(const Value& a, const Value& b);
bool values_exactly_equal(const Value& a, const Value& b);

}  // namespace xb
