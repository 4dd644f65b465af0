#include "pos/pos_total.h"

#include <string>

#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/value.h"

namespace pos {

using xb::Value;

namespace {

constexpr const char* kClassLetters = "ABCD";

double whole(double x) { return xb::round_decimal(x, 0); }
// Sums of rounded terms, cleared of the noise of adding doubles.
double settle(double x) { return xb::round_decimal(x, 2); }

}  // namespace

TicketSums sum_ticket_lines(const std::vector<sales::TotalsLine>& lines, const sales::VatRates& rates, char mode,
                            int decimals) {
  TicketSums s;
  for (const sales::TotalsLine& l : lines) {
    const double amount = whole(l.amount);
    s.subtotal += amount;
    s.consumption += xb::round_decimal(l.consumption * l.quantity, decimals);
    const int c = sales::vat_class_index(l.vat_class);
    if (c < 0) continue;
    const double r = rates.vat[c];
    s.class_total[c] += amount;
    s.base_subtotal += whole(l.amount / (1 + r / 100));
    if (mode == '1') s.class_vat[c] += xb::round_decimal(l.amount * r / 100, decimals);
    else if (mode == '3') s.class_vat[c] += xb::round_decimal(l.amount - l.amount / (1 + r / 100), decimals);
  }
  s.subtotal = settle(s.subtotal);
  s.base_subtotal = settle(s.base_subtotal);
  s.consumption = settle(s.consumption);
  for (int c = 0; c < 4; ++c) {
    s.class_total[c] = settle(s.class_total[c]);
    s.class_vat[c] = settle(s.class_vat[c]);
  }
  return s;
}

TicketTotal ticket_total(const TicketSums& s, const sales::VatRates& rates, char mode, double discount,
                         const std::array<double, 4>& bases_before) {
  TicketTotal t;
  t.class_total = s.class_total;
  t.base = bases_before;
  if (discount != 0) {
    t.discount_amount = whole((mode == '3' ? s.base_subtotal : s.subtotal) * discount / 100);
    for (double& c : t.class_total) c = whole(c * (1 - discount / 100));
  }
  double taxes = 0;
  if (mode != '0' && mode != '3') {
    for (int c = 0; c < 4; ++c) {
      t.base[c] = t.class_total[c];
      if (mode == '2') t.surcharge[c] = whole(t.class_total[c] * rates.surcharge[c] / 100);
      t.vat[c] = whole(t.class_total[c] * rates.vat[c] / 100);
      taxes += t.vat[c] + t.surcharge[c];
    }
  }
  t.total = settle(s.subtotal - t.discount_amount + taxes + (mode == '2' ? s.consumption : 0));
  return t;
}

LineBase included_line_base(double amount, double rate) {
  LineBase b;
  b.base = whole(amount / (1 + rate / 100));
  b.vat = settle(amount - b.base);
  return b;
}

namespace {

Value money(double x) { return Value::num(x, -1, 2); }

void assign(const std::string& name, Value v) {
  if (xb::var_exists(name)) xb::set_var(name, std::move(v));
  else xb::declare_private_at(1, name, std::move(v));
}

// CALCTPV(): the ticket total from the finish's line sums in the memory
// variables (XTOTAL_PAR, XTOT_PAR3, XTOT_A..D, XCONSUMO) under the
// document discount XDESCUENTO and the terminal's VAT mode; leaves the
// class VAT in XTOT_A..D, the surcharges in XTOT_AS..DS and the bases in
// BASE_A..D.
Value CALCTPV(xb::Args&) {
  TicketSums s;
  s.subtotal = xb::var_number("XTOTAL_PAR");
  s.base_subtotal = xb::var_number("XTOT_PAR3");
  s.consumption = xb::var_number("XCONSUMO");
  std::array<double, 4> bases{};
  for (int c = 0; c < 4; ++c) {
    const std::string letter(1, kClassLetters[c]);
    s.class_total[c] = xb::var_number("XTOT_" + letter);
    bases[c] = xb::var_number("BASE_" + letter);
  }
  const char mode = ticket_vat_mode();
  const TicketTotal t = ticket_total(s, sales::vat_rates_from_memvars(), mode, xb::var_number("XDESCUENTO"), bases);
  for (int c = 0; c < 4; ++c) {
    const std::string letter(1, kClassLetters[c]);
    assign("XTOT_" + letter, money(t.vat[c]));
    assign("XTOT_" + letter + "S", money(t.surcharge[c]));
    assign("BASE_" + letter, money(t.base[c]));
  }
  return money(t.total);
}

}  // namespace

char ticket_vat_mode() {
  for (const char* name : {"XRECARGOPV", "LPARMTPIVP"}) {
    const Value v = xb::get_var(name);
    std::string m = v.is_num() ? std::to_string(static_cast<int>(v.n())) : v.is_str() ? v.s() : std::string();
    const size_t at = m.find_first_not_of(' ');
    if (at != std::string::npos && m[at] >= '0' && m[at] <= '3') return m[at];
  }
  return '1';
}

void register_pos_total_functions() { xb::register_functions({{"CALCTPV", CALCTPV}}); }

}  // namespace pos
