#include "posting/commission.h"

#include <cmath>

#include "xbase/std_strings.h"

namespace posting {

namespace {

// Unit prices and thresholds are compared in hundredths of cents: a unit
// price need not be whole cents (100 / 3), a threshold always is.
int64_t ten_thousandths(double v) { return std::llround(v * 10000.0); }

}  // namespace

double CALCULO_COMISION(double price, double quantity, const std::optional<ItemPrices>& prices,
                        const cards::CommissionRates& rates) {
  const double unit = std::fabs(price / (quantity == 0 ? 1 : quantity));
  size_t band = 6;
  if (prices) {
    const int64_t u = ten_thousandths(unit);
    const auto& p = *prices;
    // T0 = A + 0.01, T1 = A, T2 = B, T3 = C, T4 = D: the band falls from 5
    // while the unit price reaches the threshold above it.
    const int64_t t[5] = {ten_thousandths(p[0]) + 100, ten_thousandths(p[0]), ten_thousandths(p[1]),
                          ten_thousandths(p[2]), ten_thousandths(p[3])};
    band = 5;
    while (band > 0 && u >= t[band - 1]) --band;
  }
  return price * rates[band] / 100.0;
}

bool CommissionState::begin_invoice(bool has_header, const std::string& account, const std::string& code) {
  earns_ = false;
  if (!has_header) return false;
  const std::string a = xb::alltrim_text(account), c = xb::alltrim_text(code);
  if (loaded_ && !c.empty() && c == card_.code) {
    earns_ = true;
    return true;
  }
  // A missing or incomplete salesperson earns nothing and leaves the last
  // card loaded as it was.
  if (a.empty() || c.empty()) return false;
  std::optional<SalespersonCard> card = load_ ? load_(a, c) : std::nullopt;
  if (!card) return false;
  card_ = std::move(*card);
  card_.code = c;
  loaded_ = true;
  earns_ = true;
  return true;
}

}  // namespace posting
