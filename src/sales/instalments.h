// Instalment plans of financed sales: a level monthly payment over n months
// at a monthly rate, split into interest on the remaining capital and
// capital.
//
// Invariants of a series built here: every instalment's payment is its
// interest plus its capital, to the cent; the capital parts sum to the amount
// financed exactly (the last instalment takes the rounding rest); the
// remaining capital ends at 0. Grid edits keep the first through
// recompute_series; the second is what a save checks (capitals_match),
// because the receivable the series replaces is the amount financed.
//
// The public array ASERIE holds the series the instalment dialog built, one
// element per instalment {name, due date, payment, interest, capital,
// remaining capital, monthly rate %}, or the one blank element
// {"", "", 0, 0, 0, 0} while there is none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "accounting/cents.h"
#include "xbase/value.h"

namespace sales {

using accounting::Cents;

struct Instalment {
  std::string name;    // "L001/012": instalment 1 of 12
  int32_t due = 0;     // day number
  Cents payment = 0;
  Cents interest = 0;
  Cents capital = 0;
  Cents remaining = 0;  // capital still owed after this instalment
  double rate = 0;      // monthly %
};

using Series = std::vector<Instalment>;

// The level payment A of n monthly instalments at `rate` % a month on
// `financed`, rounded to cents: P i (1+i)^n / ((1+i)^n - 1), or P / n at
// rate 0. The amount first grows at the grace rate for `grace_days` (in
// thirtieths of a month); the dialogs always give a grace rate of 0. No
// instalments: 0.
double level_payment(int n, double rate, double financed, double grace_rate = 0, double grace_days = 0);

// CALCINTERES: the plan's total interest, A n - P (0 at rate 0).
double CALCINTERES(int n, double rate, double financed, double grace_rate = 0, double grace_days = 0);

// The series of n instalments, due one, two, ... months after the invoice
// date (a date on the last day of its month falls on the last day of each
// month). Empty when n < 1 or nothing is financed.
Series build_series(int n, double rate, double financed, int32_t invoice_date);

// The instalment's name, "L" + k + "/" + n in three digits each.
std::string instalment_name(int k, int n);

// After a cell of instalment `k` (from 0) changed: its payment or interest
// changed gives capital = payment - interest; its capital changed gives
// payment = interest + capital. Then every remaining capital is the amount
// financed less the capitals up to it.
enum class SeriesCell { Due, Payment, Interest, Capital };
void recompute_series(Series& series, size_t k, SeriesCell changed, Cents financed);

Cents sum_payments(const Series& series);
Cents sum_interest(const Series& series);
Cents sum_capital(const Series& series);
// True when the capitals sum to the amount financed, to the cent.
bool capitals_match(const Series& series, Cents financed);

// The series as ASERIE holds it (the blank element when empty), and back
// (the blank element gives an empty series).
xb::Value series_value(const Series& series);
Series series_from_value(const xb::Value& aserie);
// ASERIE as it is now (empty when the variable is missing or blank).
Series current_series();

// GENERASERIE's work: with something financed and both dates filled, the
// series from the invoice date (XEMISION, else `emission`) into ASERIE and
// LHAYSERIE (true when a series came out); otherwise the user is told the
// data is incomplete and nothing changes (nullopt).
std::optional<Series> generate_series(int n, double rate, double financed, int32_t emission, int32_t first_due);
// Publishes a series (edited or built) as ASERIE and LHAYSERIE.
void publish_series(const Series& series);

void register_instalment_functions();

}  // namespace sales
