/*
 * Implements the date and time routines over the integer day numbers of dates.h, where 0 is the
 * blank date. Each fn_ routine takes its first argument through date_arg, splits it into year,
 * month and day with parts() when it needs one of them, and wraps the result in a Value.
 * register_std_dates binds each routine to its script name; the wall clock is read only by DATE,
 * TIME and SECONDS.
 */
#include "xbase/std_dates.h"

#include <ctime>
#include <sys/time.h>

#include "xbase/dates.h"
#include "xbase/std_args.h"

namespace xb {

namespace {
using namespace stdfn;

// Indexed by DOW minus 1, so 1 maps to "Domingo"; kMonths below is indexed by month minus 1 in the
// same way.
const char* const kDays[] = {"Domingo", "Lunes", "Martes", "Miércoles",
                             "Jueves", "Viernes", "Sábado"};
const char* const kMonths[] = {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio",
                               "Agosto", "Septiembre", "Octubre", "Noviembre", "Diciembre"};
}  // namespace

int day_of_week(int32_t day) {
  // Blank and negative day numbers give 0, which spanish_day_name turns into "" for CDOW.
  if (day <= 0) return 0;
  // Worked example: day 0 gives (0 + 1) % 7 + 1 = 2, Monday, and day 6 gives 7 % 7 + 1 = 1,
  // Sunday.
  return static_cast<int>((day + 1) % 7) + 1;  // day number 0 fell on a Monday
}

std::string spanish_day_name(int dow) { return dow >= 1 && dow <= 7 ? kDays[dow - 1] : ""; }

std::string spanish_month_name(int month) {
  return month >= 1 && month <= 12 ? kMonths[month - 1] : "";
}

namespace {

// Any non-date argument, NIL included, is handed to arg_error before a day number is read.
int32_t date_arg(const char* fn, const Args& a) {
  const Value& v = arg(a, 0);
  if (!v.is_date()) arg_error(fn, a);
  return v.d();
}

struct Ymd {
  int y = 0, m = 0, d = 0;
};
// A blank date leaves all three fields at the 0 they start with, if day_to_ymd writes nothing for
// it.
Ymd parts(int32_t day) {
  Ymd r;
  day_to_ymd(day, r.y, r.m, r.d);
  return r;
}

Value fn_date(Args&) { return Value::date(today()); }
Value fn_ctod(Args& a) { return Value::date(text_to_day(str_arg("CTOD", a, 0))); }
Value fn_dtoc(Args& a) { return Value::str(day_to_text(date_arg("DTOC", a))); }
Value fn_dtos(Args& a) {
  const int32_t day = date_arg("DTOS", a);
  char digits[8];
  // The eight digits carry no terminator, so the length is passed explicitly; when that form
  // reports false, the string-returning form supplies the text.
  if (day_to_dtos(day, digits)) return Value::str(digits, sizeof digits);
  return Value::str(day_to_dtos(day));
}
Value fn_stod(Args& a) {
  const Value& v = arg(a, 0);
  // A NIL argument gives the blank date instead of an argument error.
  if (v.is_nil()) return Value::date(0);
  return Value::date(dtos_to_day(str_arg("STOD", a, 0)));
}
Value fn_day(Args& a) { return Value::integer(parts(date_arg("DAY", a)).d); }
Value fn_month(Args& a) { return Value::integer(parts(date_arg("MONTH", a)).m); }
Value fn_year(Args& a) { return Value::integer(parts(date_arg("YEAR", a)).y); }
Value fn_dow(Args& a) { return Value::integer(day_of_week(date_arg("DOW", a))); }
Value fn_cdow(Args& a) { return Value::str(spanish_day_name(day_of_week(date_arg("CDOW", a)))); }
Value fn_cmonth(Args& a) {
  return Value::str(spanish_month_name(parts(date_arg("CMONTH", a)).m));
}

// Takes the seconds and microseconds from one gettimeofday call and splits the seconds into local
// time, so the fraction matches the whole seconds.
std::tm local_now(long& usec) {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  usec = tv.tv_usec;
  std::tm tm{};
  time_t t = tv.tv_sec;
  localtime_r(&t, &tm);
  return tm;
}

Value fn_time(Args&) { return Value::str(time_text()); }

// Seconds since midnight, to the hundredth.
Value fn_seconds(Args&) {
  long usec = 0;
  std::tm tm = local_now(usec);
  // The microseconds are cut to hundredths by integer division: 12:00:00 with 456789 microseconds
  // gives 45, so the result is 43200.45.
  double s = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + static_cast<double>(usec / 10000) / 100.0;
  return Value::num(s, -1, 2);
}

}  // namespace

void register_std_dates() {
  register_functions({
      {"DATE", fn_date},
      {"CTOD", fn_ctod},
      {"DTOC", fn_dtoc},
      {"DTOS", fn_dtos},
      {"STOD", fn_stod},
      {"DAY", fn_day},
      {"MONTH", fn_month},
      {"YEAR", fn_year},
      {"DOW", fn_dow},
      {"CDOW", fn_cdow},
      {"CMONTH", fn_cmonth},
      {"TIME", fn_time},
      {"SECONDS", fn_seconds},
  });
}

}  // namespace xb
