#include "accounting/cents.h"

#include <cmath>

#include "xbase/number_format.h"

namespace accounting {

std::optional<Cents> to_cents(double amount) {
  if (!std::isfinite(amount)) return std::nullopt;
  // Rounded to the cent on the decimal value (1.005 is 101 cents), then
  // the whole count of cents read off exactly.
  const double c = std::round(xb::round_decimal(amount, 2) * 100.0);
  if (std::fabs(c) > static_cast<double>(kMaxCents)) return std::nullopt;
  return static_cast<Cents>(c);
}

std::optional<Cents> to_cents(const xb::Value& amount) {
  if (!amount.is_num()) return amount.is_nil() ? std::optional<Cents>(0) : std::nullopt;
  return to_cents(amount.n());
}

std::optional<Cents> add_cents(Cents a, Cents b) {
  Cents r = 0;
  if (__builtin_add_overflow(a, b, &r) || r > kMaxCents || r < -kMaxCents) return std::nullopt;
  return r;
}

xb::Value cents_value(Cents c, int width) { return xb::Value::num(static_cast<double>(c) / 100.0, width, 2); }

std::string cents_text(Cents c) {
  uint64_t m = c < 0 ? 0 - static_cast<uint64_t>(c) : static_cast<uint64_t>(c);
  // Written from the right: two decimals, the point, then groups of three.
  std::string r;
  for (int i = 0; i < 2; ++i, m /= 10) r += static_cast<char>('0' + m % 10);
  r += '.';
  for (int digits = 0; digits == 0 || m > 0; ++digits, m /= 10) {
    if (digits > 0 && digits % 3 == 0) r += ',';
    r += static_cast<char>('0' + m % 10);
  }
  if (c < 0) r += '-';
  return std::string(r.rbegin(), r.rend());
}

}  // namespace accounting
