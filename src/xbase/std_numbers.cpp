/*
 * Implements the numeric runtime functions and binds them to their xBase names. Each fn_ routine
 * checks its arguments through the stdfn helpers, computes with the standard math library and
 * returns a Value whose decimals are chosen per function. STR and STRZERO share str_value, which
 * clamps width and decimals before number_format lays out the digits; STRZERO then rewrites that
 * text. val_text, str_value, strzero_text and xbase_mod are exported for other modules, and
 * register_std_numbers must run before any of these names can be called.
 */
#include "xbase/std_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "xbase/compare.h"
#include "xbase/number_format.h"
#include "xbase/settings.h"
#include "xbase/std_args.h"

namespace xb {

namespace {
using namespace stdfn;

// Widths and decimals beyond these are not displayable figures; clamping
// keeps a wrong argument from building a huge text.
constexpr long long kMaxWidth = 255;
// VAL, STR and ROUND all stop at this same bound, so ROUND(x, 40) reports 30 decimals and a VAL
// text with 35 fraction digits reports 30.
constexpr long long kMaxDec = 30;
}  // namespace

// Scans by hand and builds a clean text for from_chars: a '+' sign, which from_chars does not
// accept, is dropped and anything after the number is ignored. For example '  -12.50abc' builds
// '-12.50' and gives -12.5 with 2 decimals.
Value val_text(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::string num;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    if (s[i] == '-') num += '-';
    ++i;
  }
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    num += s[i++];
    digits = true;
  }
  int dec = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    std::string frac;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') frac += s[i++];
    if (!frac.empty()) {
      // A fraction with no integer digits gets a leading 0, so '.5' is read as 0.5 with 1 decimal.
      num += (digits ? "." : "0.") + frac;
      digits = true;
      // Decimals count the digits as written, trailing zeros included: '1.250' gives 3.
      dec = static_cast<int>(std::min<size_t>(frac.size(), kMaxDec));
    }
  }
  // No digit at all, as in '', '-', '.' or 'abc', gives 0; dec is 0 here because a bare point adds
  // no fraction digits.
  if (!digits) return Value::num(0.0, -1, dec);
  double d = 0.0;
  std::from_chars(num.data(), num.data() + num.size(), d);
  // The test turns the -0.0 that '-0' or '-0.00' parses to into +0.0, so no minus sign is shown
  // later.
  return Value::num(d == 0.0 ? 0.0 : d, -1, dec);
}

std::string str_value(const Value& n, const Value& width, const Value& dec) {
  // With neither width nor decimals given, format_value_number lays the number out from the
  // Value's own width and decimals.
  if (width.is_nil() && dec.is_nil()) return format_value_number(n);
  // After to_count, width is clamped to -1..255 and decimals to 0..30; an absent width is passed
  // on as -1.
  int w = width.is_nil() ? -1 : static_cast<int>(std::clamp<long long>(to_count(width.n()), -1, kMaxWidth));
  int d = dec.is_nil() ? 0 : static_cast<int>(std::clamp<long long>(to_count(dec.n()), 0, kMaxDec));
  return format_number(n.n(), w, d);
}

std::string strzero_text(const std::string& s) {
  // A text made only of asterisks is an undisplayable number and is returned untouched, so no
  // zeros are mixed into it.
  if (!s.empty() && s.find_first_not_of('*') == std::string::npos) return s;
  std::string r = s;
  size_t minus = r.find('-');
  for (char& c : r)
    if (c == ' ') c = '0';
  // A minus sign after the leading blanks moves to the front once the blanks are zeros: ' -5'
  // becomes '0-5', then '-05'.
  if (minus != std::string::npos && minus > 0) {
    r[minus] = '0';
    r[0] = '-';
  }
  return r;
}

double xbase_mod(double a, double b) {
  double r = std::fmod(a, b);
  // fmod keeps the dividend's sign; when remainder and divisor differ in sign, adding b moves it
  // to the divisor's side: fmod(-7, 3) is -1, plus 3 gives 2.
  if (r != 0.0 && ((r < 0) != (b < 0))) r += b;
  return r;
}

namespace {

// Raises the argument error of fn when argument i is not a number; check_opt_num below also lets
// NIL through.
void check_num(const char* fn, const Args& a, size_t i) {
  if (!arg(a, i).is_num()) arg_error(fn, a);
}
void check_opt_num(const char* fn, const Args& a, size_t i) {
  if (!arg(a, i).is_nil() && !arg(a, i).is_num()) arg_error(fn, a);
}

Value fn_str(Args& a) {
  check_num("STR", a, 0);
  check_opt_num("STR", a, 1);
  check_opt_num("STR", a, 2);
  return Value::str(str_value(a[0], arg(a, 1), arg(a, 2)));
}

Value fn_strzero(Args& a) {
  check_num("STRZERO", a, 0);
  check_opt_num("STRZERO", a, 1);
  check_opt_num("STRZERO", a, 2);
  // STRZERO formats exactly as STR does and only then swaps blanks for zeros, so both follow the
  // same width and decimal rules.
  return Value::str(strzero_text(str_value(a[0], arg(a, 1), arg(a, 2))));
}

Value fn_val(Args& a) { return val_text(str_arg("VAL", a, 0)); }

Value fn_round(Args& a) {
  double x = num_arg("ROUND", a, 0);
  // Places are clamped to -30..30; the result reports max(0, d) decimals, so any negative count
  // reports 0.
  long long d = std::clamp<long long>(int_arg("ROUND", a, 1), -kMaxDec, kMaxDec);
  return Value::num(round_decimal(x, static_cast<int>(d)), -1, static_cast<int>(std::max(0LL, d)));
}

Value fn_int(Args& a) {
  double x = trusted_value(num_arg("INT", a, 0));
  // Adding 0.0 turns the -0.0 that trunc gives for values between -1 and 0 into +0.0, so INT(-0.5)
  // shows no minus sign.
  return Value::num(std::trunc(x) + 0.0, -1, 0);
}

Value fn_floor(Args& a) {
  return Value::num(std::floor(trusted_value(num_arg("FLOOR", a, 0))) + 0.0, -1, 0);
}

Value fn_ceiling(Args& a) {
  return Value::num(std::ceil(trusted_value(num_arg("CEILING", a, 0))) + 0.0, -1, 0);
}

Value fn_mod(Args& a) {
  double x = num_arg("MOD", a, 0);
  double y = num_arg("MOD", a, 1);
  // A zero divisor raises the division error instead of returning the NaN that fmod would give.
  if (y == 0.0) throw_error(EG_ZERODIV, "División por cero", "MOD", a);
  // The result keeps the larger of the operands' decimals: MOD(7.5, 2) reports 1.
  return Value::num(xbase_mod(x, y), -1, std::max(a[0].dec(), a[1].dec()));
}

Value fn_abs(Args& a) {
  const Value& v = arg(a, 0);
  if (!v.is_num()) arg_error("ABS", a);
  // ABS keeps the width and decimals of its argument.
  return Value::num(std::fabs(v.n()), v.width(), v.dec());
}

// MAX and MIN take two numbers or two dates (texts and logicals also
// order, by the same rules as the comparison operators) and return the
// chosen argument itself, with its width and decimals.
Value pick(const char* fn, Args& a, bool want_max) {
  const Value& x = arg(a, 0);
  const Value& y = arg(a, 1);
  bool ok = (x.is_num() && y.is_num()) || (x.is_date() && y.is_date()) ||
            (x.is_logical() && y.is_logical()) || (x.is_str() && y.is_str());
  if (!ok) arg_error(fn, a);
  // Ties go to x for both MAX and MIN, so equal arguments return the first one with its own width
  // and decimals.
  int c = compare_values(x, y, true);
  if (want_max) return c >= 0 ? x : y;
  return c <= 0 ? x : y;
}
Value fn_max(Args& a) { return pick("MAX", a, true); }
Value fn_min(Args& a) { return pick("MIN", a, false); }

Value fn_sqrt(Args& a) {
  double x = num_arg("SQRT", a, 0);
  // Zero or a negative number gives 0; the decimals are read from SET DECIMALS at call time.
  return Value::num(x > 0 ? std::sqrt(x) : 0.0, -1, settings().decimals);
}

Value fn_exp(Args& a) {
  return Value::num(std::exp(num_arg("EXP", a, 0)), -1, settings().decimals);
}

// LOG of zero or a negative number is minus infinity, which shows as
// asterisks, as xBase shows a number that cannot be displayed.
Value fn_log(Args& a) {
  double x = num_arg("LOG", a, 0);
  return Value::num(x > 0 ? std::log(x) : -HUGE_VAL, -1, settings().decimals);
}

}  // namespace

// Binds each name to its routine; until this runs, none of these functions can be called by name.
void register_std_numbers() {
  register_functions({
      {"STR", fn_str},
      {"STRZERO", fn_strzero},
      {"VAL", fn_val},
      {"ROUND", fn_round},
      {"INT", fn_int},
      {"FLOOR", fn_floor},
      {"CEILING", fn_ceiling},
      {"MOD", fn_mod},
      {"ABS", fn_abs},
      {"MAX", fn_max},
      {"MIN", fn_min},
      {"SQRT", fn_sqrt},
      {"EXP", fn_exp},
      {"LOG", fn_log},
  });
}

}  // namespace xb
