// Standard numeric functions: STR, STRZERO, VAL, ROUND, INT, MOD, ABS, MAX,
// MIN, SQRT, EXP, LOG, FLOOR, CEILING.
//
// Every digit they show or round goes through number_format.h, so STR,
// STRZERO and ROUND agree with TRANSFORM to the last digit. Results carry
// the decimals xBase gives them: ROUND(x, n) has n, VAL keeps the decimals
// written in its text, INT has none, SQRT/EXP/LOG show SET DECIMALS.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace xb {

// VAL: leading blanks, an optional sign, digits and one decimal point, up to
// the first other character; anything else reads as 0. The result keeps the
// count of decimals written.
Value val_text(std::string_view s);

// STR(n [, width [, dec]]) with NIL for an absent argument.
std::string str_value(const Value& n, const Value& width = Value(), const Value& dec = Value());

// STRZERO: STR with the leading blanks as zeros, the sign first ("-005").
std::string strzero_text(const std::string& str_result);

// MOD as xBase defines it: the result takes the sign of the divisor.
double xbase_mod(double a, double b);

// Registers the routines of this module in the function table.
void register_std_numbers();

}  // namespace xb
