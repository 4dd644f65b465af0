#include "xbase/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace xb {

namespace {

// Significant digits a double is trusted with when cleaning arithmetic noise.
constexpr int kTrustedDigits = 15;

// The decimal digits of |x| (> 0, finite) in scientific form: digits
// "d1d2...dn" and `point` = the exponent + 1, so |x| = 0.d1d2...dn * 10^point.
void scientific_digits(double ax, int precision, std::string& digits, int& point) {
  char buf[64];
  std::to_chars_result r =
      precision < 0 ? std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific)
                    : std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, precision);
  std::string_view t(buf, static_cast<size_t>(r.ptr - buf));
  size_t e = t.find('e');
  digits.clear();
  for (size_t i = 0; i < e; ++i)
    if (t[i] != '.') digits += t[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  point = std::atoi(std::string(t.substr(e + 1)).c_str()) + 1;
}

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// |x| (> 0, finite) rounded to `dec` decimals as a count of 10^-dec units,
// straight from the scaled double ax * 10^dec, when that value is far
// enough from a half that the decimal digits of x (at most 15 significant
// ones are trusted, see above) round the same way: the gap between them and
// the scaled double is below |scaled| * 1e-14. Near a half, or past the
// integers a double holds exactly, the caller rounds the decimal text.
std::optional<long long> scaled_units(double ax, int dec) {
  if (dec < 0 || dec > 15) return std::nullopt;
  const double scaled = ax * kPowersOfTen[dec];
  if (!(scaled < 1e15)) return std::nullopt;
  const double whole = std::floor(scaled);
  if (std::fabs(scaled - whole - 0.5) <= scaled * 1e-13) return std::nullopt;
  return static_cast<long long>(whole) + (scaled - whole > 0.5 ? 1 : 0);
}

}  // namespace

DecimalText to_decimal_text(double x, int dec) {
  DecimalText out;
  const size_t ndec = dec > 0 ? static_cast<size_t>(dec) : 0;
  if (!std::isfinite(x)) {
    out.finite = false;
    return out;
  }
  if (x == 0.0) {
    out.int_digits = "0";
    out.dec_digits.assign(ndec, '0');
    return out;
  }
  const bool neg = x < 0;
  const double ax = std::fabs(x);
  if (dec >= 0 && ax < 1e15 && ax == std::trunc(ax)) {
    // Whole numbers (record numbers, counters, codes): exact, and the
    // common case of index keys.
    char buf[24];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(ax));
    out.int_digits.assign(buf, r.ptr);
    out.dec_digits.assign(ndec, '0');
    out.negative = neg;
    return out;
  }

  if (const std::optional<long long> units = scaled_units(ax, dec)) {
    char buf[24];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, *units);
    std::string digits(buf, r.ptr);
    if (digits.size() <= ndec) digits.insert(0, ndec + 1 - digits.size(), '0');
    out.int_digits = digits.substr(0, digits.size() - ndec);
    out.dec_digits = digits.substr(digits.size() - ndec);
    out.negative = neg && *units != 0;
    return out;
  }

  std::string digits;
  int point = 0;
  scientific_digits(ax, -1, digits, point);  // shortest text that reads back as ax
  if (static_cast<int>(digits.size()) > kTrustedDigits && point + dec < kTrustedDigits)
    scientific_digits(ax, kTrustedDigits - 1, digits, point);

  // Keep the digits down to the requested decimal position, rounding half
  // away from zero on the first dropped digit.
  long keep = static_cast<long>(point) + dec;
  if (keep < 0) {
    digits.clear();
  } else if (keep < static_cast<long>(digits.size())) {
    bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
      long i = keep - 1;
      for (; i >= 0; --i) {
        if (digits[static_cast<size_t>(i)] == '9') {
          digits[static_cast<size_t>(i)] = '0';
        } else {
          ++digits[static_cast<size_t>(i)];
          break;
        }
      }
      if (i < 0) {  // carried past the first digit: 99.5 -> 100
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
  }

  // Lay the digits out around the point.
  auto digit_at = [&](long pos) -> char {  // pos 0 is the first digit of `digits`
    return pos >= 0 && pos < static_cast<long>(digits.size()) ? digits[static_cast<size_t>(pos)] : '0';
  };
  if (point > 0) {
    out.int_digits.reserve(static_cast<size_t>(point));
    for (long i = 0; i < point; ++i) out.int_digits += digit_at(i);
    // Rounding to tens or hundreds can leave nothing but zeros ("00").
    size_t nz = out.int_digits.find_first_not_of('0');
    out.int_digits.erase(0, nz == std::string::npos ? out.int_digits.size() - 1 : nz);
  } else {
    out.int_digits = "0";
  }
  out.dec_digits.reserve(ndec);
  for (long i = 0; i < static_cast<long>(ndec); ++i) out.dec_digits += digit_at(point + i);

  bool zero = true;
  for (char c : digits)
    if (c != '0') zero = false;
  out.negative = neg && !zero;
  return out;
}

double round_decimal(double x, int dec) {
  // A count of units over an exact power of ten divides to the double
  // nearest the decimal result, as reading its text would.
  if (std::isfinite(x) && x != 0.0)
    if (const std::optional<long long> units = scaled_units(std::fabs(x), dec)) {
      const double r = static_cast<double>(*units) / kPowersOfTen[dec];
      return (x < 0 ? -r : r) + 0.0;
    }
  DecimalText t = to_decimal_text(x, dec);
  if (!t.finite) return x;
  std::string s = t.negative ? "-" : "";
  s += t.int_digits;
  if (!t.dec_digits.empty()) s += "." + t.dec_digits;
  double r = 0.0;
  std::from_chars(s.data(), s.data() + s.size(), r);
  return r;
}

double trusted_value(double x) {
  if (!std::isfinite(x) || x == 0.0) return x;
  std::string digits;
  int point = 0;
  scientific_digits(std::fabs(x), -1, digits, point);
  if (static_cast<int>(digits.size()) <= kTrustedDigits) return x;
  char buf[64];
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific,
                                         kTrustedDigits - 1);
  double v = x;
  std::from_chars(buf, r.ptr, v);
  return v;
}

namespace {
std::string join(const DecimalText& t) {
  std::string s = t.negative ? "-" : "";
  s += t.int_digits;
  if (!t.dec_digits.empty()) s += "." + t.dec_digits;
  return s;
}

int default_width_of(const DecimalText& t, int dec) {
  int int_len = static_cast<int>(t.int_digits.size()) + (t.negative ? 1 : 0);
  int w = int_len <= 10 ? 10 : 20;
  return dec > 0 ? w + dec + 1 : w;
}
}  // namespace

int default_number_width(double x, int dec) {
  DecimalText t = to_decimal_text(x, dec);
  return t.finite ? default_width_of(t, dec) : (dec > 0 ? 10 + dec + 1 : 10);
}

std::string format_number(double x, int width, int dec) {
  if (dec < 0) dec = 0;
  DecimalText t = to_decimal_text(x, dec);
  if (width <= 0) width = t.finite ? default_width_of(t, dec) : (dec > 0 ? 10 + dec + 1 : 10);
  if (!t.finite) return std::string(static_cast<size_t>(width), '*');
  std::string s = join(t);
  if (static_cast<int>(s.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

std::string format_number_plain(double x, int dec, int min_width) {
  DecimalText t = to_decimal_text(x, dec < 0 ? 0 : dec);
  std::string s = t.finite ? join(t) : std::string("*");
  if (static_cast<int>(s.size()) < min_width) s.insert(0, static_cast<size_t>(min_width) - s.size(), ' ');
  return s;
}

std::string format_value_number(const Value& v) {
  return format_number(v.n(), v.width(), v.dec());
}

}  // namespace xb
