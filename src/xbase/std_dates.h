// Standard date and time functions: DATE, CTOD, DTOC, DTOS, STOD, DAY,
// MONTH, YEAR, DOW, CDOW, CMONTH, TIME, SECONDS.
//
// Texts follow SET DATE, SET CENTURY and SET EPOCH through dates.h; a blank
// date gives 0 for its parts, "" for its names and blanks for its text.
// Day and month names are Spanish ("Lunes", "Enero"), the program's language.
#pragma once

#include <cstdint>
#include <string>

namespace xb {

// 1 for Sunday ... 7 for Saturday; 0 for the blank date.
int day_of_week(int32_t day);
// "Domingo".."Sábado" and "Enero".."Diciembre"; "" out of range.
std::string spanish_day_name(int dow);
std::string spanish_month_name(int month);

// Registers the routines of this module in the function table.
void register_std_dates();

}  // namespace xb
