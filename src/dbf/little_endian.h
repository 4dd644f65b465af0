// The little-endian words of the table, memo and index file layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dbf {

inline void put_le32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline uint32_t le32_at(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}

// The word at `at` of bytes read from a file (the caller checked there are
// four).
inline uint32_t le32_at(const std::string& s, size_t at = 0) { return le32_at(s.data() + at); }

}  // namespace dbf
