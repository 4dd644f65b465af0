// Key bytes of index entries: the order-preserving 8-byte form of numbers
// and dates, the fill byte that pads each key type, and the comparisons
// every index format shares. encode_key/decode_key themselves are declared
// in index_bag.h.
//
// Numbers and dates (as the Julian day number, blank date 0) are IEEE
// doubles written big-endian; a positive value gets its sign bit set and a
// negative one has every bit inverted, so memcmp order is numeric order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xb {
class Value;
}

namespace dbf {

std::string encode_double_key(double d);
double decode_double_key(std::string_view key);  // needs 8 bytes; 0 otherwise

// The byte that pads a key of this type (and that compact leaves drop from
// the end of keys): blank for character keys, zero for numbers and dates.
inline uint8_t key_fill_byte(char key_type) { return key_type == 'C' ? ' ' : 0; }

// memcmp of `key` against `prefix` on the prefix's length (a key shorter
// than the prefix compares as if padded with `fill`).
int compare_prefix(std::string_view key, std::string_view prefix, uint8_t fill);

// Pads with `fill` or cuts `key` to exactly `length` bytes.
std::string fit_key(std::string_view key, int length, uint8_t fill);

// The key a tag `tag` of type `key_type` stores for the value its
// expression gave: encode_key() once the value is of the tag's type. A
// value of another type, or none (the expression failed), throws DbfError
// naming the tag: stored, it would be a key no seek for the record finds.
std::string typed_key(const xb::Value& v, char key_type, int length, const std::string& tag);

}  // namespace dbf
