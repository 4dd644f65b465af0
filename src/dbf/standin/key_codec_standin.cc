// Stand-in key codec, compiled only while the index-format sources are not
// in the tree (see ../CMakeLists.txt). Numbers and dates: the IEEE double,
// big-endian, sign bit flipped for positives and every bit inverted for
// negatives, so that byte order is value order.
#include <cstring>

#include "dbf/index_bag.h"

namespace dbf {

std::string encode_key(const xb::Value& v, char key_type, int length) {
  if (key_type == 'C') {
    std::string s = v.s();
    s.resize(static_cast<size_t>(length), ' ');
    return s;
  }
  double d = key_type == 'D' ? static_cast<double>(v.d()) : v.n();
  uint64_t u;
  std::memcpy(&u, &d, 8);
  if (u & 0x8000000000000000ULL) u = ~u; else u |= 0x8000000000000000ULL;
  std::string out(8, '\0');
  for (int i = 7; i >= 0; --i) {
    out[static_cast<size_t>(i)] = static_cast<char>(u & 0xFF);
    u >>= 8;
  }
  return out;
}

xb::Value decode_key(std::string_view key, char key_type) {
  if (key_type == 'C') return xb::Value::str(std::string(key));
  uint64_t u = 0;
  for (size_t i = 0; i < 8 && i < key.size(); ++i) u = (u << 8) | static_cast<unsigned char>(key[i]);
  if (u & 0x8000000000000000ULL) u &= ~0x8000000000000000ULL; else u = ~u;
  double d;
  std::memcpy(&d, &u, 8);
  if (key_type == 'D') return xb::Value::date(static_cast<int32_t>(d));
  return xb::Value::num(d);
}

}  // namespace dbf
