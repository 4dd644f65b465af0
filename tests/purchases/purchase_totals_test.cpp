// The purchase totals worked by hand: the goods and their class bases, the
// other charges spread in proportion, VAT per class, the four withholdings
// on the goods with the charges and what is owed, to the cent; the rates a
// finish starts from; the charges spread over line costs.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "purchases/purchase_totals.h"

namespace {

using purchases::PurchaseLine;
using purchases::PurchaseTotals;
using purchases::PurchaseTotalsParams;
using sales::ConceptCard;

double units(double x) { return std::round(x); }

sales::VatRates colombian_rates() {
  sales::VatRates r;
  r.vat = {16, 10, 0, 5};
  r.surcharge = {4, 2, 0, 1};
  return r;
}

// Goods of 3,000 (class A) and 1,000 (class B), a charge item of 500
// (class A: neither goods nor base) and consumption tax of 2.5 per unit on
// 3 units of the first line.
std::vector<PurchaseLine> sample_lines() {
  return {{"A001", false, 'A', 3000, 2.5, 3}, {"B001", false, 'b', 1000, 0, 1}, {"FLETE", true, 'A', 500, 0, 1}};
}

// Purchases worked by hand from the rules, R(x) rounding half away from
// zero to the decimals: the goods (3,000 of class A at 16 % and 1,000 of
// class B at 10 %; the charge item's 500 is neither goods nor base) with
// the other charges make the goods total, the bases take the charges in
// proportion, VAT R(base x rate) per class (and in mode "2" the surcharges
// and the consumption tax of R(2.5 x 3)), income and ICA withholdings
// R(rate x goods total), the VAT withholding R(rate x VAT).
TEST(PurchaseTotals, HandWorkedPurchases) {
  const struct {
    const char* what;
    char mode;
    int dec;
    double charges, p_ent, p_iva, p_ica, p_car;
    double base_a, base_b, vat_a, vat_b, sur_a, consumption, total, ret_ent, ret_iva, ret_ica, ret_car, owed;
  } cases[] = {
      // Goods 4,000 with 1,000 of charges: 5,000, so 2.5 % is 125 and 1 % is 50.
      {"the withholdings on the goods with the charges", '1', 0, 1000, 2.5, 0, 1, 0, 3750, 1250, 600, 125, 0, 0,
       5725, 125, 0, 50, 0, 5550},
      {"surcharges and consumption tax", '2', 2, 0, 2.5, 15, 0.966, 0, 3000, 1000, 480, 100, 120, 7.5, 4727.5, 100, 87,
       38.64, 0, 4501.86},
      // 77.77 spread as 58.33 and 19.44; VAT 489.33 and 101.94.
      {"charges in cents and their own withholding", '1', 2, 77.77, 2.5, 15, 1, 3.5, 3058.33, 1019.44, 489.33,
       101.94, 0, 0, 4669.04, 101.94, 88.69, 40.78, 2.72, 4434.91},
      {"no VAT", '0', 0, 1000, 2.5, 15, 1, 0, 3750, 1250, 0, 0, 0, 0, 5000, 125, 0, 50, 0, 4825},
  };
  const purchases::PurchaseLineSums sums = purchases::sum_purchase_lines(sample_lines(), 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PurchaseTotalsParams p;
    p.mode = c.mode;
    p.decimals = c.dec;
    p.charges = c.charges;
    p.charges_rate = c.p_car;
    p.rates = {c.p_ent, c.p_iva, c.p_ica};
    p.vat_rates = colombian_rates();
    const PurchaseTotals t = purchases::compute_purchase_totals(sums, p);
    EXPECT_DOUBLE_EQ(t.goods_with_charges, 4000 + c.charges);
    EXPECT_DOUBLE_EQ(t.base[0], c.base_a);
    EXPECT_DOUBLE_EQ(t.base[1], c.base_b);
    EXPECT_DOUBLE_EQ(t.vat[0], c.vat_a);
    EXPECT_DOUBLE_EQ(t.vat[1], c.vat_b);
    EXPECT_DOUBLE_EQ(t.surcharge[0], c.sur_a);
    EXPECT_DOUBLE_EQ(t.consumption, c.consumption);
    EXPECT_DOUBLE_EQ(t.total, c.total);
    EXPECT_DOUBLE_EQ(t.income_withholding, c.ret_ent);
    EXPECT_DOUBLE_EQ(t.vat_withholding, c.ret_iva);
    EXPECT_DOUBLE_EQ(t.ica_withholding, c.ret_ica);
    EXPECT_DOUBLE_EQ(t.charges_withholding, c.ret_car);
    EXPECT_DOUBLE_EQ(t.owed(), c.owed);
  }
}

// The form under the lines, worked by hand: goods 1,234.55 (A, 16 %, 4 %
// surcharge, consumption 2.5 x 3) and 1,000.40 (B, 10 %, 2 %) with a charge
// item of 500 (A) that counts in the amount but carries no VAT. VAT
// R(1,234.55 x 16 %) = 197.53 and R(1,000.40 x 10 %) = 100.04; mode "2"
// adds surcharges 49.38 and 20.01 and consumption 7.50. A purchase has no
// VAT included, so "3" is shown as "1".
TEST(PurchaseTotals, TheFormShowsTheVatAndTotalOfTheVatMode) {
  const std::vector<PurchaseLine> lines{
      {"A001", false, 'A', 1234.55, 2.5, 3}, {"B001", false, 'B', 1000.40, 0, 1}, {"FLETE", true, 'A', 500, 0, 1}};
  const struct {
    char mode;
    double vat, total;
  } cases[] = {
      {'0', 0, 2734.95},
      {'1', 297.57, 3032.52},
      {'2', 297.57, 3109.41},
      {'3', 297.57, 3032.52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode);
    const purchases::PurchaseFormTotals f = purchases::purchase_form_totals(lines, c.mode, colombian_rates(), 2);
    EXPECT_DOUBLE_EQ(f.amount, 2734.95);
    EXPECT_DOUBLE_EQ(f.vat, c.vat);
    EXPECT_DOUBLE_EQ(f.total, c.total);
  }
}

// A new purchase takes each concept's rate from its threshold on: at the
// threshold, not one unit below.
TEST(PurchaseTotals, ANewPurchaseTakesTheConceptsRatesFromTheirThresholds) {
  const sales::ConceptCards cards{ConceptCard{4000, 2.5}, ConceptCard{4001, 15}, ConceptCard{0, 0.966}};
  const sales::WithholdingRates at = purchases::purchase_withholding_rates(4000, 0, 0, std::nullopt, cards);
  EXPECT_EQ(at.income, 2.5);
  EXPECT_EQ(at.vat, 0);
  EXPECT_EQ(at.municipal, 0.966);
  EXPECT_EQ(purchases::purchase_withholding_rates(3999, 0, 0, std::nullopt, cards).income, 0);
}

TEST(PurchaseTotals, ATypedChargesWithholdingStandsWithoutARate) {
  PurchaseTotalsParams p;
  p.charges = 1000;
  p.charges_withholding = 12.345;
  const PurchaseTotals typed = purchases::compute_purchase_totals(purchases::sum_purchase_lines(sample_lines(), 2), p);
  EXPECT_DOUBLE_EQ(typed.charges_withholding, 12.35);
  p.charges_rate = 1;  // a rate computes the amount and the typed one goes
  const PurchaseTotals rated = purchases::compute_purchase_totals(purchases::sum_purchase_lines(sample_lines(), 2), p);
  EXPECT_DOUBLE_EQ(rated.charges_withholding, 10);
}

TEST(PurchaseTotals, TheLinesSumTheGoodsWithoutChargeItemsAndTheConsumptionOfAll) {
  std::vector<PurchaseLine> lines = sample_lines();
  lines.push_back({"LIBRE", false, ' ', 200, 0.4, 1});  // no class: goods without a base
  lines.push_back({"EMPAQUE", true, 'A', 50, 0.6, 1});  // a charge item's consumption counts
  const purchases::PurchaseLineSums s = purchases::sum_purchase_lines(lines, 0);
  EXPECT_DOUBLE_EQ(s.goods, 4200);
  EXPECT_DOUBLE_EQ(s.base[0], 3000);
  EXPECT_DOUBLE_EQ(s.base[1], 1000);
  EXPECT_DOUBLE_EQ(s.base[2] + s.base[3], 0);
  EXPECT_DOUBLE_EQ(s.consumption, 8 + 0 + 1);  // 7.5 -> 8, 0.4 -> 0, 0.6 -> 1
}

TEST(PurchaseTotals, TheChargesRaiseTheGoodsCostsInProportionWithTheRestOnTheLargest) {
  const struct {
    std::vector<PurchaseLine> lines;
    double charges;
    std::vector<double> costs;
  } cases[] = {
      // 3,000 and 1,000 of goods, a charge item of 500, 1,000 of charges.
      {sample_lines(), 1000, {3750, 1250, 500}},
      // Thirds: 33.33 each, the cent left over on the largest (the first of equals).
      {{{"A", false, 'A', 10, 0, 1}, {"B", false, 'A', 10, 0, 1}, {"C", false, 'A', 10, 0, 1}},
       100,
       {43.34, 43.33, 43.33}},
      {{{"A", false, 'A', 10, 0, 1}, {"B", false, 'A', 20, 0, 1}, {"C", false, 'A', 10, 0, 1}},
       100,
       {35.00, 70.00, 35.00}},
      {{{"A", false, 'A', 1, 0, 1}, {"B", false, 'A', 2, 0, 1}}, 1, {1.33, 2.67}},
      // No charges, or goods that are not positive (a return): costs kept.
      {sample_lines(), 0, {3000, 1000, 500}},
      {{{"A", false, 'A', -300, 0, -1}, {"F", true, 'A', 50, 0, 1}}, 100, {-300, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charges);
    const std::vector<double> costs = purchases::costs_with_charges(c.lines, c.charges);
    ASSERT_EQ(costs.size(), c.costs.size());
    double added = 0;
    for (size_t i = 0; i < costs.size(); ++i) {
      EXPECT_DOUBLE_EQ(costs[i], c.costs[i]) << i;
      added += costs[i] - c.lines[i].cost;
    }
    if (added != 0) {
      EXPECT_NEAR(added, c.charges, 1e-9);
    }
  }
}

// A reopened purchase takes its charges back out of the costs it was saved
// with: the goods add up to what they were, each line within a cent, so a
// new save spreads the charges once.
TEST(PurchaseTotals, AReopenedPurchaseTakesItsChargesBackOutOfItsCosts) {
  const struct {
    std::vector<double> goods;
    double charges;
  } cases[] = {{{3000, 1000}, 1000}, {{10, 10, 10}, 100}, {{1, 2}, 1}, {{1234.56, 0.07, 99999.99, 3}, 777.77},
               {{500}, 0.01}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charges);
    std::vector<PurchaseLine> lines;
    double before = 0;
    for (double g : c.goods) {
      lines.push_back({"G", false, 'A', g, 0, 1});
      before += g;
    }
    lines.push_back({"CARGO", true, 'A', 500, 0, 1});  // a charge item keeps its cost both ways
    const std::vector<double> saved = purchases::costs_with_charges(lines, c.charges);
    std::vector<PurchaseLine> reopened = lines;
    for (size_t i = 0; i < lines.size(); ++i) reopened[i].cost = saved[i];
    const std::vector<double> back = purchases::costs_without_charges(reopened, c.charges);
    double after = 0;
    for (size_t i = 0; i < c.goods.size(); ++i) {
      EXPECT_NEAR(back[i], c.goods[i], 0.0100001) << i;
      after += back[i];
    }
    EXPECT_NEAR(after, before, 1e-6);
    EXPECT_DOUBLE_EQ(back.back(), 500);
  }
  // The sample purchase comes back exactly.
  std::vector<PurchaseLine> saved = sample_lines();
  saved[0].cost = 3750;
  saved[1].cost = 1250;
  EXPECT_EQ(purchases::costs_without_charges(saved, 1000), (std::vector<double>{3000, 1000, 500}));
}

// A reopened purchase gets back the rates that give its saved withholdings
// back (at 0 decimals here): the concept's when it does, else the quotient
// with the fewest decimals that does; a withholding saved as 0 stays 0.
TEST(PurchaseTotals, AReopenedPurchaseKeepsTheRatesItWasSavedWith) {
  const sales::ConceptCards cards{ConceptCard{0, 2.5}, ConceptCard{0, 15}, ConceptCard{0, 0.7}};
  const struct {
    const char* what;
    double base;
    sales::SavedWithholdings saved;  // RET_ENT, RETEIVA, RETEICA and the VAT total
    double income, vat, ica;
  } cases[] = {
      // 140 on 4,000 is 3.5 %: neither the concept's 2.5 nor 4.
      {"typed rates", 4000, {140, 96, 28, 640}, 3.5, 15, 0.7},
      // 4,321 on 123,456: 3.5 gives R(4,320.96) back; 1 gives R(1,234.56).
      {"rates of few decimals", 123456, {4321, 2963, 1235, 19753}, 3.5, 15, 1},
      {"nothing withheld stays nothing", 4000, {0, 0, 0, 640}, 0, 0, 0},
      {"nothing to derive from", 0, {140, 96, 28, 0}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const sales::WithholdingRates r =
        purchases::purchase_withholding_rates(c.base, c.saved.vat_total, 0, c.saved, cards);
    EXPECT_DOUBLE_EQ(r.income, c.income);
    EXPECT_DOUBLE_EQ(r.vat, c.vat);
    EXPECT_DOUBLE_EQ(r.municipal, c.ica);
    if (c.base != 0 && c.saved.income != 0) {
      EXPECT_DOUBLE_EQ(units(r.income * c.base / 100), c.saved.income);
      EXPECT_DOUBLE_EQ(units(r.vat * c.saved.vat_total / 100), c.saved.vat);
      EXPECT_DOUBLE_EQ(units(r.municipal * c.base / 100), c.saved.municipal);
    }
  }
  // The concept's three decimals come back when they give the amount back:
  // 0.966 % of 5,000 is R(48.3) = 48, which 0.96 gives too.
  const sales::ConceptCards ica{std::nullopt, std::nullopt, ConceptCard{0, 0.966}};
  const sales::SavedWithholdings saved{0, 0, 48, 0};
  EXPECT_DOUBLE_EQ(purchases::purchase_withholding_rates(5000, 0, 0, saved, ica).municipal, 0.966);
  EXPECT_DOUBLE_EQ(purchases::purchase_withholding_rates(5000, 0, 0, saved, {}).municipal, 0.96);
  // A concept the settings do not name gives no rate.
  EXPECT_EQ(purchases::purchase_withholding_rates(4000, 0, 0, std::nullopt, {}).income, 0);
}

TEST(PurchaseTotals, TheClassRateOfALetter) {
  const sales::VatRates r = colombian_rates();
  const struct {
    const char* letter;
    double rate;
  } cases[] = {{"A", 16}, {"b", 10}, {"D", 5}, {"", 0}, {" ", 0}, {"E", 0}};
  for (const auto& c : cases) EXPECT_EQ(purchases::vat_rate_of_class(c.letter, r), c.rate) << c.letter;
}

}  // namespace
