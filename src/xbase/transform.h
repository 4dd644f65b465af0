// TRANSFORM: a value shown through a picture, as @...SAY and the report and
// grid columns show it.
//
// A picture is an optional function string ("@" and letters, ended by a
// blank) followed by a template. Functions: B left-justifies numbers, C adds
// " CR" after positive numbers, X adds " DB" after negative ones (shown
// without their sign), D shows dates in the SET DATE format (the default), E shows dates
// as dd/mm/yy(yy) and numbers with a decimal comma and point thousands,
// R inserts the template's other characters into texts, Z shows a number
// that rounds to zero as blanks, "(" encloses negative numbers in
// parentheses (the "(" takes the first position) and ")" does it right
// before the first digit, "!" upper-cases texts; K, S<n> and A only matter
// when editing and are ignored here.
//
// Numeric templates: 9 # A N X $ * are digit positions ($ and * show in
// place of leading blanks), "." the decimal point, "," a thousands
// separator shown only after a digit, any other character is copied. The
// number is rounded half away from zero to the template's decimals
// (number_format.h); when it does not fit, every digit position shows "*"
// (the point, commas and other characters stay).
// Text templates: ! upper-cases, A N X 9 # L Y copy a character, any other
// character replaces the character at its position (inserted with @R).
// Logicals show "T"/"F", or "Y"/"N" when the template starts with "Y".
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace xb {

// NIL gives ""; arrays, blocks and objects raise an argument error.
std::string transform_value(const Value& v, std::string_view picture);

// Registers TRANSFORM in the function table.
void register_transform();

}  // namespace xb
