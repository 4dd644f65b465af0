/*
 * Builds, edits and converts instalment plans, keeping every running figure in whole cents.
 * level_payment gives the level monthly payment. build_series splits that payment, instalment by
 * instalment, into interest on the capital still owed and capital. recompute_series restores that
 * split and the running remaining capital after a grid edit. series_value and series_from_value
 * move a series to and from the array form ASERIE holds, and publish_series writes ASERIE together
 * with LHAYSERIE. generate_series, GENERASERIE and CALCINTERES are the entry points that scripts
 * call by name.
 */
#include "sales/instalments.h"

#include <cmath>
#include <cstdio>

#include "common/date_text.h"
#include "common/routine_args.h"
#include "common/variables.h"
#include "kit/app.h"
#include "kit/msgbox.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/references.h"

namespace sales {

namespace {

using xb::Value;

// An amount that to_cents cannot convert counts as 0 cents.
Cents cents(double amount) { return accounting::to_cents(amount).value_or(0); }
double money(Cents c) { return static_cast<double>(c) / 100.0; }

}  // namespace

double level_payment(int n, double rate, double financed, double grace_rate, double grace_days) {
  if (n < 1) return 0;
  // The amount compounds at the grace rate for grace_days thirtieths of a month. With a grace rate
  // of 0 the factor is 1, so grown equals financed; 30 days at 2% gives a factor of 1.02.
  const double grown = financed * std::pow(1 + grace_rate / 100, grace_days / 30);
  const double i = rate / 100;
  // At rate 0 the formula below would divide by zero (growth - 1 is 0), so the payment is an even
  // share: 1000 over 3 months gives 333.33.
  if (i == 0) return xb::round_decimal(grown / n, 2);
  const double growth = std::pow(1 + i, n);
  // Example: P 1000, i 0.01, n 12 gives growth 1.126825 and A = 11.26825 / 0.126825 = 88.85.
  return xb::round_decimal(grown * i * growth / (growth - 1), 2);
}

double CALCINTERES(int n, double rate, double financed, double grace_rate, double grace_days) {
  if (rate == 0 || n < 1) return 0;
  // The payment includes any grace growth, but only the plain amount financed is subtracted, so
  // the grace growth counts as interest. In the example, 88.85 * 12 - 1000 = 66.20.
  return xb::round_decimal(level_payment(n, rate, financed, grace_rate, grace_days) * n - financed, 2);
}

std::string instalment_name(int k, int n) {
  char text[16];
  // The % 1000 keeps each number to three digits, so the text fits the buffer: 1 of 12 gives
  // "L001/012".
  std::snprintf(text, sizeof text, "L%03d/%03d", k % 1000, n % 1000);
  return text;
}

Series build_series(int n, double rate, double financed, int32_t invoice_date) {
  Series series;
  // The amount financed is turned into cents once, so the remaining capital below can reach
  // exactly 0.
  const Cents p = cents(financed);
  if (n < 1 || p <= 0) return series;
  const Cents a = cents(level_payment(n, rate, financed));
  Cents remaining = p;
  for (int k = 1; k <= n; ++k) {
    Instalment t;
    t.name = instalment_name(k, n);
    t.due = common::FT_MADD(invoice_date, k, true);
    t.rate = rate;
    // Interest is charged on the capital owed before this instalment, rounded to cents. With
    // 1000.00 owed at 1%, it is 10.00, leaving 78.85 of capital in an 88.85 payment.
    t.interest = cents(money(remaining) * rate / 100);
    t.capital = a - t.interest;
    t.payment = a;
    if (k == n) {
      // The rounding rest of the level payment goes into the last
      // instalment: at a rate its capital takes the rest and the payment
      // stays A; at rate 0 the payment is whatever capital is left.
      t.capital = remaining;
      if (rate == 0) t.payment = t.capital;
      // Recomputing the interest keeps payment = interest + capital in the last instalment after
      // its capital was replaced.
      t.interest = t.payment - t.capital;
    }
    remaining -= t.capital;
    t.remaining = remaining;
    series.push_back(t);
  }
  return series;
}

void recompute_series(Series& series, size_t k, SeriesCell changed, Cents financed) {
  // An index past the end changes no instalment; the remaining capitals are still recomputed. A
  // Due edit likewise changes no figures.
  if (k < series.size()) {
    Instalment& t = series[k];
    if (changed == SeriesCell::Payment || changed == SeriesCell::Interest) t.capital = t.payment - t.interest;
    else if (changed == SeriesCell::Capital) t.payment = t.interest + t.capital;
  }
  // The whole run is recomputed from the amount financed, because one changed capital shifts every
  // later remaining capital. For example, 1000 with capitals 400 and 600 gives 600, then 0.
  Cents remaining = financed;
  for (Instalment& t : series) {
    remaining -= t.capital;
    t.remaining = remaining;
  }
}

Cents sum_payments(const Series& series) {
  Cents s = 0;
  for (const Instalment& t : series) s += t.payment;
  return s;
}

Cents sum_interest(const Series& series) {
  Cents s = 0;
  for (const Instalment& t : series) s += t.interest;
  return s;
}

Cents sum_capital(const Series& series) {
  Cents s = 0;
  for (const Instalment& t : series) s += t.capital;
  return s;
}

// An empty series never matches, even when 0 is financed.
bool capitals_match(const Series& series, Cents financed) { return !series.empty() && sum_capital(series) == financed; }

xb::Value series_value(const Series& series) {
  std::vector<Value> items;
  for (const Instalment& t : series)
    items.push_back(Value::array({Value::str(t.name), Value::date(t.due), Value::num(money(t.payment), 14, 2),
                                  Value::num(money(t.interest), 14, 2), Value::num(money(t.capital), 14, 2),
                                  Value::num(money(t.remaining), 14, 2), Value::num(t.rate, 6, 2)}));
  // The blank element has six fields and no rate; series_from_value drops it by its empty name.
  if (items.empty())
    items.push_back(Value::array({Value::str(""), Value::str(""), Value::num(0), Value::num(0), Value::num(0),
                                  Value::num(0)}));
  return Value::array(std::move(items));
}

Series series_from_value(const xb::Value& aserie) {
  Series series;
  if (!aserie.is_array()) return series;
  for (const Value& e : aserie.a()->items) {
    // Elements that are not arrays or have fewer than six fields are skipped. The seventh field,
    // the rate, is optional and reads as 0 when absent.
    if (!e.is_array() || e.a()->items.size() < 6) continue;
    const std::vector<Value>& f = e.a()->items;
    if (!f[0].is_str() || f[0].empty()) continue;  // the blank element
    Instalment t;
    t.name = f[0].s();
    t.due = f[1].d();
    t.payment = cents(f[2].n());
    t.interest = cents(f[3].n());
    t.capital = cents(f[4].n());
    t.remaining = cents(f[5].n());
    t.rate = f.size() > 6 ? f[6].n() : 0;
    series.push_back(t);
  }
  return series;
}

Series current_series() { return xb::var_exists("ASERIE") ? series_from_value(xb::get_var("ASERIE")) : Series{}; }

void publish_series(const Series& series) {
  // ASERIE and LHAYSERIE are written together, so the flag always matches whether the array holds
  // instalments.
  common::assign_or_publish("ASERIE", series_value(series));
  common::assign_or_publish("LHAYSERIE", Value::logical(!series.empty()));
}

namespace {

double num_arg(const xb::Args& a, size_t i) { return xb::arg(a, i).n(); }

void tell_incomplete_data() {
  kit::beep();
  kit::MessageBoxSpec m;
  m.resource = "MSGSTOP";
  m.title = "Atención..... Datos incompletos";
  m.text =
      "Datos incompletos.\nPara generar la serie se deben digitar todos los datos solicitados.\n\n"
      "Por favor complete la información y vuelva a intentar.";
  m.buttons = {"     &OK     "};
  m.icon = kit::MsgIcon::Stop;
  kit::message_box(m);
}

}  // namespace

// The due dates follow the invoice's own date: the conversion rows that
// replace the invoice's receivable are dated from it.
std::optional<Series> generate_series(int n, double rate, double financed, int32_t emission, int32_t first_due) {
  // n is not checked here: n < 1 passes, build_series returns an empty series, and that series is
  // still published with LHAYSERIE false.
  if (financed <= 0 || emission == 0 || first_due == 0) {
    tell_incomplete_data();
    return std::nullopt;
  }
  const Value invoice_date = xb::get_var("XEMISION");
  // XEMISION is used when it holds a nonzero date; otherwise the emission argument is.
  const int32_t base = invoice_date.is_date() && invoice_date.d() ? invoice_date.d() : emission;
  Series series = build_series(n, rate, financed, base);
  publish_series(series);
  return series;
}

namespace {

// GENERASERIE(n, rate, P, grace rate, grace days, emission date, first due
// date, @error): true when a series was built.
Value GENERASERIE(xb::Args& a) {
  // n, the rate and P come from the first three arguments, and the dates from the sixth and
  // seventh.
  const std::optional<Series> built = generate_series(common::int_arg(a, 0, 0), num_arg(a, 1), num_arg(a, 2),
                                                      xb::arg(a, 5).d(), xb::arg(a, 6).d());
  // The @error reference is true only when the data was incomplete. An empty series is not an
  // error, but it still makes the function return false.
  xb::set_ref_arg(a, 7, Value::logical(!built));
  return Value::logical(built && !built->empty());
}

}  // namespace

void register_instalment_functions() {
  xb::register_functions({
      {"CALCINTERES",
       [](xb::Args& a) {
         return Value::num(CALCINTERES(common::int_arg(a, 0, 0), num_arg(a, 1), num_arg(a, 2), num_arg(a, 3),
                                       num_arg(a, 4)),
                           14, 2);
       }},
      {"GENERASERIE", GENERASERIE},
  });
}

}  // namespace sales
