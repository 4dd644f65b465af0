// Month arithmetic and the Spanish names of weekdays and months, as the
// screens and reports print them (fixed widths, padded with blanks).
#pragma once

#include <cstdint>
#include <string>

#include "xbase/value.h"

namespace common {

// The date moved by `months`; the day of month is kept but never passes the
// end of the month reached ("31-01" + 1 gives the end of February). With
// `end_of_month` and a date on the last day of its month, the result is the
// last day of the month reached.
int32_t FT_MADD(int32_t day, int months = 0, bool end_of_month = false);

// Weekday name in 9 characters ("Miercoles", "Lunes    ") and month name in
// 10 ("Septiembre", "Mayo      ") of a date given as a date or as a date
// text; G_FECHA when NIL. A blank or unreadable date gives blanks.
std::string DIASTR(const xb::Value& date);
std::string MESSTR(const xb::Value& date);
// The month name of a month number 1 to 12, 10 characters.
std::string month_name(int month);

// The text without the first occurrence of `part` (unchanged when absent).
std::string QUISTR(const std::string& text, const std::string& part);

}  // namespace common
