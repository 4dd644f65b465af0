// The purchase totals against a replay written here from the rules: the
// goods and their class bases, the other charges spread in proportion, VAT
// per class rounded to units, the four withholdings and what is owed, to the
// cent; the rates a finish starts from; the charges spread over line costs.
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
double cents(double x) { return std::round(x * 100) / 100; }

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

// The rules written out for the sample lines: bases 3,000 and 1,000 each
// raised by its share of the charges.
struct Replay {
  double base_a, base_b, vat_a, vat_b, sur_a, sur_b, consumption, total, ret_ent, ret_iva, ret_ica, ret_car, owed;
};

Replay replay(char mode, double charges, double p_ent, double p_iva, double p_ica, double p_car) {
  Replay r{};
  const double goods = 4000;
  r.base_a = cents(3000 + 3000 * charges / goods);
  r.base_b = cents(1000 + 1000 * charges / goods);
  if (mode != '0') {
    r.vat_a = units(r.base_a * 16 / 100);
    r.vat_b = units(r.base_b * 10 / 100);
  }
  if (mode == '2') {
    r.sur_a = units(r.base_a * 4 / 100);
    r.sur_b = units(r.base_b * 2 / 100);
    r.consumption = units(2.5 * 3);
  }
  r.total = cents(goods + charges + r.vat_a + r.vat_b + r.sur_a + r.sur_b + r.consumption);
  r.ret_ent = units(p_ent * goods / 100);
  r.ret_iva = units(p_iva * (r.vat_a + r.vat_b) / 100);
  r.ret_ica = units(p_ica * goods / 100);
  r.ret_car = cents(p_car * charges / 100);
  r.owed = cents(r.total - r.ret_ent - r.ret_iva - r.ret_ica - r.ret_car);
  return r;
}

TEST(PurchaseTotals, ModesChargesAndThresholdsAgreeWithTheReplayToTheCent) {
  // The concepts: income 2.5 % from 4,000 of goods, VAT withholding 15 %
  // from 4,001, municipal 0.966 % from 3,999.
  const ConceptCard income{4000, 2.5}, vat{4001, 15}, ica{3999, 0.966};
  const struct {
    char mode;
    double charges;
    double p_car;
    double threshold_shift;  // added to every concept's threshold
  } cases[] = {
      {'0', 0, 0, 0},      {'1', 0, 0, 0},   {'2', 0, 0, 0},     {'0', 1000, 4, 0},  {'1', 1000, 4, 0},
      {'2', 1000, 4, 0},   {'1', 333.33, 1, 0}, {'2', 77.77, 3.5, 0}, {'1', 1000, 0, 1}, {'2', 1000, 4, -1},
  };
  const std::vector<PurchaseLine> lines = sample_lines();
  const purchases::PurchaseLineSums sums = purchases::sum_purchase_lines(lines);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode + " charges " + std::to_string(c.charges) + " shift " +
                 std::to_string(c.threshold_shift));
    const auto shifted = [&](ConceptCard w) {
      w.threshold += c.threshold_shift;
      return std::optional<ConceptCard>(w);
    };
    PurchaseTotalsParams p;
    p.mode = c.mode;
    p.charges = c.charges;
    p.charges_rate = c.p_car;
    p.vat_rates = colombian_rates();
    p.rates = purchases::purchase_withholding_rates(sums.goods, std::nullopt,
                                                    {shifted(income), shifted(vat), shifted(ica)});
    // The thresholds: reached at VALOR, missed at one unit below.
    const double p_ent = sums.goods >= 4000 + c.threshold_shift ? 2.5 : 0;
    const double p_iva = sums.goods >= 4001 + c.threshold_shift ? 15 : 0;
    const double p_ica = sums.goods >= 3999 + c.threshold_shift ? 0.966 : 0;
    EXPECT_EQ(p.rates.income, p_ent);
    EXPECT_EQ(p.rates.vat, p_iva);
    EXPECT_EQ(p.rates.municipal, p_ica);

    const PurchaseTotals t = purchases::compute_purchase_totals(sums, p);
    const Replay r = replay(c.mode, c.charges, p_ent, p_iva, p_ica, c.p_car);
    EXPECT_DOUBLE_EQ(t.goods_with_charges, cents(4000 + c.charges));
    EXPECT_DOUBLE_EQ(t.base[0], r.base_a);
    EXPECT_DOUBLE_EQ(t.base[1], r.base_b);
    EXPECT_DOUBLE_EQ(t.base[0] + t.base[1], cents(4000 + c.charges));  // the charges are spread whole
    EXPECT_DOUBLE_EQ(t.vat[0], r.vat_a);
    EXPECT_DOUBLE_EQ(t.vat[1], r.vat_b);
    EXPECT_DOUBLE_EQ(t.surcharge[0], r.sur_a);
    EXPECT_DOUBLE_EQ(t.surcharge[1], r.sur_b);
    EXPECT_DOUBLE_EQ(t.consumption, r.consumption);
    EXPECT_DOUBLE_EQ(t.total, r.total);
    EXPECT_DOUBLE_EQ(t.income_withholding, r.ret_ent);
    EXPECT_DOUBLE_EQ(t.vat_withholding, r.ret_iva);
    EXPECT_DOUBLE_EQ(t.ica_withholding, r.ret_ica);
    EXPECT_DOUBLE_EQ(t.charges_withholding, r.ret_car);
    EXPECT_DOUBLE_EQ(t.owed(), r.owed);
  }
}

TEST(PurchaseTotals, ATypedChargesWithholdingStandsWithoutARate) {
  PurchaseTotalsParams p;
  p.charges = 1000;
  p.charges_withholding = 12.345;
  const PurchaseTotals typed = purchases::compute_purchase_totals(purchases::sum_purchase_lines(sample_lines()), p);
  EXPECT_DOUBLE_EQ(typed.charges_withholding, 12.35);
  p.charges_rate = 1;  // a rate computes the amount and the typed one goes
  const PurchaseTotals rated = purchases::compute_purchase_totals(purchases::sum_purchase_lines(sample_lines()), p);
  EXPECT_DOUBLE_EQ(rated.charges_withholding, 10);
}

TEST(PurchaseTotals, TheLinesSumTheGoodsWithoutChargeItemsAndTheConsumptionOfAll) {
  std::vector<PurchaseLine> lines = sample_lines();
  lines.push_back({"LIBRE", false, ' ', 200, 0.4, 1});  // no class: goods without a base
  lines.push_back({"EMPAQUE", true, 'A', 50, 0.6, 1});  // a charge item's consumption counts
  const purchases::PurchaseLineSums s = purchases::sum_purchase_lines(lines);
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

TEST(PurchaseTotals, AReopenedPurchaseKeepsTheRatesItWasSavedWith) {
  const sales::ConceptCards cards{ConceptCard{0, 2.5}, ConceptCard{0, 15}, ConceptCard{0, 0.7}};
  const struct {
    double goods;
    sales::SavedWithholdings saved;  // RET_ENT, RETEIVA, RETEICA and the VAT total
    double income, vat, ica;
  } cases[] = {
      // 3.5 % of 4,000 is 140: its rate comes back as 3.5, not 4.
      {4000, {140, 96, 28, 640}, 3.5, 15, 0.7},
      {123456, {4321, 2963, 1235, 19753}, 3.5, 15.0, 1.0},
      // Nothing withheld: the concepts' rates, as for a new document.
      {4000, {0, 0, 0, 640}, 2.5, 15, 0.7},
      // No goods to derive from: the concepts' rates.
      {0, {140, 96, 28, 0}, 2.5, 15, 0.7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.goods);
    const sales::WithholdingRates r = purchases::purchase_withholding_rates(c.goods, c.saved, cards);
    EXPECT_DOUBLE_EQ(r.income, c.income);
    EXPECT_DOUBLE_EQ(r.vat, c.vat);
    EXPECT_NEAR(r.municipal, c.ica, 0.0005);
    // The rates give back the amounts saved.
    if (c.saved.income != 0 && c.goods != 0) {
      EXPECT_DOUBLE_EQ(units(r.income * c.goods / 100), c.saved.income);
      EXPECT_DOUBLE_EQ(units(r.vat * c.saved.vat_total / 100), c.saved.vat);
      EXPECT_DOUBLE_EQ(units(r.municipal * c.goods / 100), c.saved.municipal);
    }
  }
  // A concept the settings do not name gives no rate.
  EXPECT_EQ(purchases::purchase_withholding_rates(4000, std::nullopt, {}).income, 0);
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
