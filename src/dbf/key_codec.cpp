#include "dbf/key_codec.h"

#include <bit>
#include <cstring>

#include "dbf/index_bag.h"
#include "xbase/number_format.h"

namespace dbf {

std::string encode_double_key(double d) {
  if (d == 0.0 || d != d) d = 0.0;  // -0 and NaN sort as zero
  uint64_t bits = std::bit_cast<uint64_t>(d);
  bits = (bits >> 63) ? ~bits : (bits | (uint64_t{1} << 63));
  std::string out(8, '\0');
  for (int i = 7; i >= 0; --i) {
    out[i] = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
  return out;
}

double decode_double_key(std::string_view key) {
  if (key.size() < 8) return 0.0;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<uint8_t>(key[i]);
  bits = (bits >> 63) ? (bits & ~(uint64_t{1} << 63)) : ~bits;
  return std::bit_cast<double>(bits);
}

int compare_prefix(std::string_view key, std::string_view prefix, uint8_t fill) {
  size_t n = std::min(key.size(), prefix.size());
  if (int c = std::memcmp(key.data(), prefix.data(), n)) return c;
  for (size_t i = n; i < prefix.size(); ++i) {
    auto p = static_cast<uint8_t>(prefix[i]);
    if (fill != p) return fill < p ? -1 : 1;
  }
  return 0;
}

std::string fit_key(std::string_view key, int length, uint8_t fill) {
  std::string out(key.substr(0, static_cast<size_t>(length)));
  out.resize(static_cast<size_t>(length), static_cast<char>(fill));
  return out;
}

std::string encode_key(const xb::Value& v, char key_type, int length) {
  switch (key_type) {
    case 'N':
      // A number with decimals is keyed as the figure it shows and a field
      // of those decimals stores: PRECIO * 1.16 keys as the same cents that
      // a seek of the rounded amount looks for. Whole numbers (dec 0) keep
      // their value, since many callers build them without decimals.
      return encode_double_key(v.dec() > 0 ? xb::round_decimal(v.n(), v.dec()) : v.n());
    case 'D':
      return encode_double_key(static_cast<double>(v.d()));
    case 'L':
      return fit_key(v.l() ? "T" : "F", length, ' ');
    default:
      // Logical keys are stored as the text "T" or "F".
      if (v.is_logical()) return fit_key(v.l() ? "T" : "F", length, ' ');
      return fit_key(v.s(), length, ' ');
  }
}

namespace {

const char* value_kind(const xb::Value& v) {
  if (v.is_str()) return "un texto";
  if (v.is_num()) return "un número";
  if (v.is_date()) return "una fecha";
  if (v.is_logical()) return "un valor lógico";
  if (v.is_nil()) return "ningún valor";
  return "un valor de otro tipo";
}

}  // namespace

std::string typed_key(const xb::Value& v, char key_type, int length, const std::string& tag) {
  bool fits = false;
  const char* wanted = "un texto";
  switch (key_type) {
    case 'N': fits = v.is_num(); wanted = "un número"; break;
    case 'D': fits = v.is_date(); wanted = "una fecha"; break;
    case 'L': fits = v.is_logical(); wanted = "un valor lógico"; break;
    default: fits = v.is_str() || v.is_logical(); break;  // logical keys are stored as "T"/"F"
  }
  if (!fits)
    throw DbfError("La clave del índice " + tag + " debe dar " + wanted + " y da " + value_kind(v) +
                   ": el registro no se puede indexar");
  return encode_key(v, key_type, length);
}

xb::Value decode_key(std::string_view key, char key_type) {
  switch (key_type) {
    case 'N':
      return xb::Value::num(decode_double_key(key));
    case 'D':
      return xb::Value::date(static_cast<int32_t>(decode_double_key(key)));
    case 'L':
      return xb::Value::logical(!key.empty() && key[0] == 'T');
    default:
      return xb::Value::str(std::string(key));
  }
}

}  // namespace dbf
