/*
 * Computes a purchase document's totals as a pure function of PurchaseTotalInput.
 * purchase_total_input_from_memvars fills that input from the memory variables that the line sums
 * left. CALCTOT chains the two and writes the results back as variables, declaring at level 1 any
 * that do not exist yet.
 */
#include "sales/purchase_total.h"

#include <string>

#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"

namespace sales {

using xb::Value;

namespace {

constexpr const char* kClassLetters = "ABCD";

// An existing variable is overwritten where it lives; a missing one is declared private at
// `level`.
void assign(const std::string& name, double v, int level) {
  const Value n = Value::num(v, -1, 2);
  if (xb::var_exists(name)) xb::set_var(name, n);
  else xb::declare_private_at(level, name, n);
}

}  // namespace

PurchaseTotal purchase_total(const PurchaseTotalInput& in) {
  const auto R = [&in](double x) { return xb::round_decimal(x, in.decimals); };
  PurchaseTotal out;
  out.class_total = in.class_total;
  const double d = in.discount;
  const int freight_c = vat_class_index(in.freight_class);
  if (d != 0) {
    // Mode 3 discounts from the base subtotal, and freight is taken out first. For example, a
    // subtotal of 1000 with 100 of freight at 10% gives 90.
    out.discount_amount = R(((in.mode == '3' ? in.base_subtotal : in.subtotal) - in.freight) * d / 100);
    for (int c = 0; c < 4; ++c) {
      double& t = out.class_total[c];
      if (t == 0) continue;
      // Freight carries no discount.
      t = R(t - (t - (c == freight_c ? in.freight : 0)) * d / 100);
    }
  }
  if (in.mode == '0') out.base = out.class_total;
  // Modes 0 and 3 add no VAT. Mode 3 also leaves the bases at zero, and CALCTOT then leaves
  // BASE_A..D untouched.
  if (in.mode != '0' && in.mode != '3') {
    out.base = out.class_total;
    for (int c = 0; c < 4; ++c) {
      out.vat[c] = R(out.class_total[c] * in.rates.vat[c] / 100);
      if (in.mode == '2') out.surcharge[c] = R(out.class_total[c] * in.rates.surcharge[c] / 100);
    }
  }
  double total = (in.mode == '3' ? R(in.base_subtotal) : in.subtotal) - out.discount_amount;
  for (int c = 0; c < 4; ++c) total += out.vat[c] + out.surcharge[c];
  if (in.mode == '2') total += in.consumption;
  // Per-class figures use in.decimals, but the grand total is rounded to 2 decimals in every case.
  out.total = xb::round_decimal(total, 2);
  return out;
}

PurchaseTotalInput purchase_total_input_from_memvars() {
  PurchaseTotalInput in;
  in.mode = vat_mode_from_memvars();
  in.discount = xb::var_number("XDESCUENTO");
  in.subtotal = xb::var_number("XTOTAL_PAR");
  in.base_subtotal = xb::var_number("XTOT_PAR3");
  in.freight = xb::var_number("XFLETE");
  const std::string fc = xb::var_text("XIVAFLETE");
  in.freight_class = fc.empty() ? ' ' : fc[0];
  // These names are read here as class amounts, while CALCTOT writes each class's VAT back into
  // the same names. This read therefore belongs before that call.
  for (int c = 0; c < 4; ++c) in.class_total[c] = xb::var_number(std::string("XTOT_") + kClassLetters[c]);
  in.consumption = xb::var_number("XCONSUMO");
  in.rates = vat_rates_from_memvars();
  in.decimals = rounding_decimals();
  return in;
}

namespace {

// CALCTOT(): the purchase total into XTOTAL_FAC (and returned), the class
// VAT, surcharges and bases into XTOT_A..D, XTOT_AS..DS and BASE_A..D.
Value CALCTOT(xb::Args&) {
  const PurchaseTotalInput in = purchase_total_input_from_memvars();
  const PurchaseTotal t = purchase_total(in);
  for (int c = 0; c < 4; ++c) {
    const std::string letter(1, kClassLetters[c]);
    assign("XTOT_" + letter, t.vat[c], 1);
    assign("XTOT_" + letter + "S", t.surcharge[c], 1);
    if (in.mode != '3') assign("BASE_" + letter, t.base[c], 1);
  }
  assign("XTOTAL_FAC", t.total, 1);
  return Value::num(t.total, -1, 2);
}

}  // namespace

void register_purchase_total_functions() { xb::register_functions({{"CALCTOT", CALCTOT}}); }

}  // namespace sales
