// Calendar arithmetic for D values: a date is a day number (the Julian day
// number, as DBF files and xBase use), 0 being the blank date.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xb {

// 0 when the date is not a valid Gregorian date (or year outside 1..9999).
int32_t ymd_to_day(int year, int month, int day);
// Blank (0) gives 0/0/0.
void day_to_ymd(int32_t day, int& year, int& month, int& day_of_month);
int32_t today();
// The local time of day as TIME() shows it: "hh:mm:ss".
std::string time_text();

// "YYYYMMDD" (DTOS) and back; blank dates are eight blanks.
std::string day_to_dtos(int32_t day);
// The same eight characters written to `out`, without building a string;
// false (out untouched) for a day past the year 9999, which needs more.
bool day_to_dtos(int32_t day, char out[8]);
int32_t dtos_to_day(std::string_view s);

// Text of a date in the SET DATE format and SET CENTURY ("dd-mm-yyyy" by
// default), blank dates as the format with blanks; and the reverse under
// SET EPOCH. An invalid text gives 0.
std::string day_to_text(int32_t day);
int32_t text_to_day(std::string_view s);

}  // namespace xb
