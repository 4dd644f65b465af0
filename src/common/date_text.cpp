#include "common/date_text.h"

#include <algorithm>

#include "xbase/dates.h"
#include "xbase/memvars.h"

namespace common {

namespace {

const char* const kMonths[] = {"Enero     ", "Febrero   ", "Marzo     ", "Abril     ", "Mayo      ", "Junio     ",
                               "Julio     ", "Agosto    ", "Septiembre", "Octubre   ", "Noviembre ", "Diciembre "};
const char* const kDays[] = {"Domingo  ", "Lunes    ", "Martes   ", "Miercoles", "Jueves   ", "Viernes  ", "Sábado   "};

int days_in_month(int y, int m) {
  const int next = m == 12 ? xb::ymd_to_day(y + 1, 1, 1) : xb::ymd_to_day(y, m + 1, 1);
  return next - xb::ymd_to_day(y, m, 1);
}

int32_t day_of(const xb::Value& date) {
  const xb::Value v = date.is_nil() ? xb::get_var("G_FECHA") : date;
  if (v.is_date()) return v.d();
  return v.is_str() ? xb::text_to_day(v.s()) : 0;
}

}  // namespace

int32_t FT_MADD(int32_t day, int months, bool end_of_month) {
  if (day == 0) return 0;
  int y = 0, m = 0, d = 0;
  xb::day_to_ymd(day, y, m, d);
  const bool last_day = end_of_month && d == days_in_month(y, m);
  int index = y * 12 + (m - 1) + months;
  y = index / 12;
  m = index % 12 + 1;
  const int length = days_in_month(y, m);
  return xb::ymd_to_day(y, m, last_day ? length : std::min(d, length));
}

std::string month_name(int month) { return month >= 1 && month <= 12 ? kMonths[month - 1] : std::string(10, ' '); }

std::string MESSTR(const xb::Value& date) {
  const int32_t day = day_of(date);
  if (day == 0) return std::string(10, ' ');
  int y = 0, m = 0, d = 0;
  xb::day_to_ymd(day, y, m, d);
  return month_name(m);
}

std::string DIASTR(const xb::Value& date) {
  const int32_t day = day_of(date);
  if (day == 0) return std::string(9, ' ');
  // Julian day number 0 was a Monday, so (day + 1) % 7 is 0 on Sundays.
  return kDays[(day + 1) % 7];
}

std::string QUISTR(const std::string& text, const std::string& part) {
  const size_t at = part.empty() ? std::string::npos : text.find(part);
  if (at == std::string::npos) return text;
  return text.substr(0, at) + text.substr(at + part.size());
}

}  // namespace common
