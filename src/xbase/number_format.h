// The one formatter of N values: decimal rounding, the default widths of
// STR, fixed-width text with the "*" overflow. STR, STRZERO, ROUND,
// TRANSFORM and the tools all go through it, so a figure shows the same
// digits everywhere.
//
// Width convention of N values: width is the total number of characters,
// sign, point and decimals included (as a DBF field's length); width < 0
// asks for the default. The default integer part is 10 characters wide
// (sign included), 20 when the number does not fit in 10; decimals add
// dec + 1. So STR(10) is "        10" and STR(1.5) is "         1.5".
//
// Rounding is half away from zero on the decimal digits of the number, not
// on its binary value: 2.675 and 1.005 are stored as doubles a hair below
// the half, yet they round to 2.68 and 1.01 as the user wrote them. A double
// that is the noisy result of arithmetic (0.285 * 3 = 0.8549999999999999)
// is first taken to 15 significant digits, the precision a double carries,
// whenever that cut lies below the requested decimals.
#pragma once

#include <string>

#include "xbase/value.h"

namespace xb {

// |x| rounded to `dec` decimals (dec may be negative: tens, hundreds...),
// as digit strings. `negative` is false for a result that rounds to zero.
// `finite` is false for infinities and NaN (the other fields are empty).
struct DecimalText {
  bool finite = true;
  bool negative = false;
  std::string int_digits;  // at least "0"
  std::string dec_digits;  // exactly max(dec, 0) digits
};
DecimalText to_decimal_text(double x, int dec);

// x rounded half away from zero to `dec` decimals, as the nearest double.
double round_decimal(double x, int dec);

// x taken to the 15 significant digits a double is trusted with (only when
// its shortest text carries more): 28.999999999999996 becomes 29. INT,
// FLOOR and CEILING cut this value, so INT(0.29 * 100) is 29.
double trusted_value(double x);

// x with dec decimals right-aligned in `width` characters; a text that does
// not fit (or a non-finite x) gives `width` asterisks. width <= 0 means the
// default width for x and dec.
std::string format_number(double x, int width, int dec);

// x with dec decimals, right-aligned in at least min_width characters and
// never cut ("-2.68", "0.13"); "*" for a non-finite x. For texts that are
// not laid in a fixed field width.
std::string format_number_plain(double x, int dec, int min_width = 0);

// The default width STR uses for x shown with dec decimals.
int default_number_width(double x, int dec);

// STR(n) of an N value: its own width and decimals, or the defaults.
std::string format_value_number(const Value& v);

}  // namespace xb
