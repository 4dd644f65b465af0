/*
 * Works out a purchase's totals, adding and splitting money in integer cents so that sums and
 * spread shares carry no floating-point rest. The lines are first summed into goods, per-class VAT
 * bases and consumption tax. compute_purchase_totals spreads the other charges over the class
 * bases and passes the bases to the shared sales total routine for VAT, surcharges and total. It
 * then takes the withholdings at their rates. spread_in_proportion does every sharing out, both
 * for the bases and, through spread_over_goods, for line costs in either direction.
 */
#include "purchases/purchase_totals.h"

#include <cmath>
#include <cstdint>

#include "sales/purchase_total.h"
#include "xbase/number_format.h"

namespace purchases {

namespace {

using Cents = int64_t;

Cents cents(double x) { return static_cast<Cents>(std::llround(x * 100)); }
double amount(Cents c) { return static_cast<double>(c) / 100; }

}  // namespace

// Both sides are taken in cents, so the difference is exact to the cent.
double PurchaseTotals::owed() const { return amount(cents(total) - cents(withholdings())); }

double vat_rate_of_class(const std::string& letter, const sales::VatRates& rates) {
  // Only the first character counts, and an empty letter or one vat_class_index rejects gives rate
  // 0.
  const int c = letter.empty() ? -1 : sales::vat_class_index(letter[0]);
  return c < 0 ? 0 : rates.vat[c];
}

PurchaseLineSums sum_purchase_lines(const std::vector<PurchaseLine>& lines, int decimals) {
  PurchaseLineSums s;
  Cents goods = 0;
  std::array<Cents, 4> base{};
  for (const PurchaseLine& l : lines) {
    // This comes before the charge-item skip, so charge items' consumption tax is summed too, each
    // line's rounded before adding.
    s.consumption += xb::round_decimal(l.consumption * l.quantity, decimals);
    if (l.charge_item) continue;
    goods += cents(l.cost);
    // A goods line with a blank or unknown class counts in goods but in no base.
    if (const int c = sales::vat_class_index(l.vat_class); c >= 0) base[c] += cents(l.cost);
  }
  s.goods = amount(goods);
  for (int c = 0; c < 4; ++c) s.base[c] = amount(base[c]);
  return s;
}

sales::WithholdingRates purchase_withholding_rates(double base, double vat_total, int decimals,
                                                   const std::optional<sales::SavedWithholdings>& saved,
                                                   const sales::ConceptCards& cards) {
  // A new document takes the card rates over base, starting from empty rates.
  if (!saved) return sales::fill_from_cards({}, cards, base);
  // on(x) turns a rate into the withholding it gives on x at decimals, the test saved_rate uses to
  // find a rate that reproduces a saved amount.
  auto on = [decimals](double amount) {
    return [decimals, amount](double rate) { return xb::round_decimal(rate * amount / 100, decimals); };
  };
  auto card = [](const std::optional<sales::ConceptCard>& c) { return c ? std::optional<double>(c->rate) : std::nullopt; };
  sales::WithholdingRates r;
  r.income = sales::saved_rate(saved->income, base, card(cards.income), on(base));
  r.vat = sales::saved_rate(saved->vat, vat_total, card(cards.vat), on(vat_total));
  r.municipal = sales::saved_rate(saved->municipal, base, card(cards.municipal), on(base));
  return r;
}

std::vector<double> spread_in_proportion(const std::vector<double>& amounts, double over, double extra) {
  std::vector<double> shares(amounts.size(), 0);
  if (over == 0 || extra == 0 || amounts.empty()) return shares;
  Cents spread = 0, weight = 0;
  size_t largest = 0;
  for (size_t i = 0; i < amounts.size(); ++i) {
    const Cents share = cents(amounts[i] * extra / over);
    shares[i] = amount(share);
    spread += share;
    weight += cents(amounts[i]);
    // The comparison is strict, so the first of equal largest amounts takes the rest.
    if (std::fabs(amounts[i]) > std::fabs(amounts[largest])) largest = i;
  }
  // What the amounts together take: all of it when they are all the goods.
  const Cents due = cents(amount(weight) * extra / over);
  // With amounts 1, 1, 1 over 3 and extra 1, each share rounds to 0.33, making spread 99 cents and
  // due 100, so the first amount ends at 0.34.
  shares[largest] = amount(cents(shares[largest]) + due - spread);
  return shares;
}

namespace {

// The lines' costs with `charges` (negative: taken out) spread over the
// goods lines in proportion to their costs now.
std::vector<double> spread_over_goods(const std::vector<PurchaseLine>& lines, double charges) {
  std::vector<double> costs;
  std::vector<double> goods;
  std::vector<size_t> goods_lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    costs.push_back(lines[i].cost);
    if (lines[i].charge_item) continue;
    goods.push_back(lines[i].cost);
    goods_lines.push_back(i);
  }
  // Goods do not depend on the decimals argument, which only rounds consumption tax.
  const double over = sum_purchase_lines(lines, 2).goods;
  // With goods at zero or below, the costs come back unchanged and the charges sit on no line.
  if (charges == 0 || over <= 0) return costs;
  const std::vector<double> shares = spread_in_proportion(goods, over, charges);
  for (size_t k = 0; k < goods_lines.size(); ++k)
    costs[goods_lines[k]] = amount(cents(costs[goods_lines[k]]) + cents(shares[k]));
  return costs;
}

}  // namespace

std::vector<double> costs_with_charges(const std::vector<PurchaseLine>& lines, double charges) {
  return spread_over_goods(lines, charges);
}

std::vector<double> costs_without_charges(const std::vector<PurchaseLine>& lines, double charges) {
  // The negated charges are spread over costs that already carry them, in proportion to those
  // costs.
  return spread_over_goods(lines, -charges);
}

PurchaseTotals compute_purchase_totals(const PurchaseLineSums& sums, const PurchaseTotalsParams& p) {
  PurchaseTotals t;
  t.goods = xb::round_decimal(sums.goods, p.decimals);
  t.goods_with_charges = amount(cents(t.goods) + cents(p.charges));
  const std::vector<double> bases(sums.base.begin(), sums.base.end());
  // The spread is over all the goods, so the bases together take only the part of the charges that
  // their own goods take. Unclassed goods' part goes into no base, and with goods 0 the bases get
  // nothing.
  const std::vector<double> shares = spread_in_proportion(bases, sums.goods, p.charges);
  for (int c = 0; c < 4; ++c) t.base[c] = amount(cents(sums.base[c]) + cents(shares[c]));

  sales::PurchaseTotalInput in;
  // A purchase has no VAT included in its costs.
  in.mode = p.mode == '0' || p.mode == '2' ? p.mode : '1';
  in.decimals = p.decimals;
  in.subtotal = t.goods_with_charges;
  in.class_total = t.base;
  in.consumption = sums.consumption;
  in.rates = p.vat_rates;
  const sales::PurchaseTotal calc = sales::purchase_total(in);
  t.vat = calc.vat;
  t.surcharge = calc.surcharge;
  t.consumption = in.mode == '2' ? sums.consumption : 0;
  t.total = calc.total;

  auto R = [&p](double x) { return xb::round_decimal(x, p.decimals); };
  t.income_withholding = R(p.rates.income * t.goods_with_charges / 100);
  t.vat_withholding = R(p.rates.vat * t.vat_sum() / 100);
  t.ica_withholding = R(p.rates.municipal * t.goods_with_charges / 100);
  // A nonzero rate overrides the typed amount; with rate 0 the typed RET_CAR is only rounded.
  t.charges_withholding = p.charges_rate != 0 ? R(p.charges_rate * p.charges / 100) : R(p.charges_withholding);
  return t;
}

PurchaseFormTotals purchase_form_totals(const std::vector<PurchaseLine>& lines, char mode,
                                        const sales::VatRates& rates, int decimals) {
  // With no charges and no withholding rates, the figures are those of the lines before the
  // summary.
  PurchaseTotalsParams p;
  p.mode = mode;
  p.decimals = decimals;
  p.vat_rates = rates;
  const PurchaseTotals t = compute_purchase_totals(sum_purchase_lines(lines, decimals), p);
  Cents all = 0;
  // Every line counts here, charge items included, while t.goods holds goods only.
  for (const PurchaseLine& l : lines) all += cents(xb::round_decimal(l.cost, decimals));
  PurchaseFormTotals f;
  f.amount = amount(all);
  f.vat = t.vat_sum();
  // What the summary adds to the goods: VAT, and in mode "2" surcharges and
  // consumption tax.
  f.total = amount(all + cents(t.total) - cents(t.goods));
  return f;
}

}  // namespace purchases
