// CALCTOT: a purchase document's total from its class totals, rounded to
// the company's decimals (whole units here), by VAT mode, with a discount
// that spares the freight.
#include <gtest/gtest.h>

#include "sales/purchase_total.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using sales::PurchaseTotal;
using sales::PurchaseTotalInput;
using xb::Value;

// Class A: goods 1000 and freight 100 (a "FLETES" line); class B: 500.
PurchaseTotalInput sample(char mode, double discount) {
  PurchaseTotalInput in;
  in.mode = mode;
  in.discount = discount;
  in.subtotal = 1600;
  in.base_subtotal = 1448.28;  // 1100 / 1.16 + 500
  in.freight = 100;
  in.freight_class = 'A';
  in.class_total = {1100, 500, 0, 0};
  in.consumption = 30;
  in.rates.vat = {16, 0, 0, 0};
  in.rates.surcharge = {1, 0, 0, 0};
  in.decimals = 0;
  return in;
}

TEST(PurchaseTotal, ByModeWithAndWithoutDiscount) {
  const struct {
    char mode;
    double discount;
    double discount_amount, class_a, class_b, vat_a, surcharge_a, base_a, total;
  } cases[] = {
      // VAT added: 16 % of class A.
      {'1', 0, 0, 1100, 500, 176, 0, 1100, 1776},
      // 10 % off everything but the freight: A 100 + 1000 x 0.9, B 450.
      {'1', 10, 150, 1000, 450, 160, 0, 1000, 1610},
      // Plus the surcharge and the consumption tax.
      {'2', 0, 0, 1100, 500, 176, 11, 1100, 1600 + 176 + 11 + 30},
      // No VAT: the bases are the class totals.
      {'0', 10, 150, 1000, 450, 0, 0, 1000, 1450},
      // VAT included: the base subtotal in whole units, discount on it.
      {'3', 0, 0, 1100, 500, 0, 0, 0, 1448},
      {'3', 10, 135, 1000, 450, 0, 0, 0, 1448 - 135},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode + " discount " + std::to_string(c.discount));
    const PurchaseTotal t = sales::purchase_total(sample(c.mode, c.discount));
    EXPECT_DOUBLE_EQ(t.discount_amount, c.discount_amount);
    EXPECT_DOUBLE_EQ(t.class_total[0], c.class_a);
    EXPECT_DOUBLE_EQ(t.class_total[1], c.class_b);
    EXPECT_DOUBLE_EQ(t.vat[0], c.vat_a);
    EXPECT_DOUBLE_EQ(t.surcharge[0], c.surcharge_a);
    EXPECT_DOUBLE_EQ(t.base[0], c.base_a);
    EXPECT_DOUBLE_EQ(t.total, c.total);
  }
}

TEST(PurchaseTotal, ByNameFromTheDocumentVariables) {
  sales::register_purchase_total_functions();
  const PurchaseTotalInput in = sample('2', 10);
  for (auto [name, v] : {std::pair{"XDESCUENTO", in.discount}, {"XTOTAL_PAR", in.subtotal},
                         {"XTOT_PAR3", in.base_subtotal}, {"XFLETE", in.freight}, {"XTOT_A", 1100.0},
                         {"XTOT_B", 500.0}, {"XTOT_C", 0.0}, {"XTOT_D", 0.0}, {"XCONSUMO", in.consumption},
                         {"IVA_A", 16.0}, {"IVA_B", 0.0}, {"IVA_C", 0.0}, {"IVA_D", 0.0}, {"IVA_AS", 1.0},
                         {"IVA_BS", 0.0}, {"IVA_CS", 0.0}, {"IVA_DS", 0.0}})
    xb::declare_public(name, Value::num(v, -1, 2), true);
  xb::declare_public("XRECARGO", Value::str("2"), true);
  xb::declare_public("XXRECARGO", Value::str(" "), true);
  xb::declare_public("XIVAFLETE", Value::str("A"), true);
  const Value total = xb::call_function("CALCTOT");
  // 1600 - 150 + VAT 160 + surcharge 10 + consumption 30.
  EXPECT_DOUBLE_EQ(total.n(), 1650);
  EXPECT_DOUBLE_EQ(xb::var_number("XTOTAL_FAC"), 1650);
  EXPECT_DOUBLE_EQ(xb::var_number("XTOT_A"), 160);
  EXPECT_DOUBLE_EQ(xb::var_number("XTOT_AS"), 10);
  EXPECT_DOUBLE_EQ(xb::var_number("BASE_A"), 1000);
  EXPECT_DOUBLE_EQ(xb::var_number("BASE_B"), 450);
}

}  // namespace
