#include "dbf/cdx_format.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "dbf/index_bag.h"

namespace dbf::cdx {

namespace {

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint32_t get32be(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put32be(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

[[noreturn]] void corrupt(std::string_view what) {
  throw DbfError("Índice dañado: " + std::string(what));
}

// Our writer records the key type in reserved bytes (other programs ignore
// them), because the format itself does not say whether a key is text.
constexpr int kTypeMark = 492;

// Layout of a leaf's packed entries for a run of keys.
struct LeafBits {
  int dt_bits;   // bits of the duplicate and of the trailing count
  int rec_bits;
  int bytes;     // per entry
};

LeafBits leaf_bits(int klen, uint32_t max_recno) {
  LeafBits b;
  b.dt_bits = bit_width_of(static_cast<uint64_t>(klen));
  int need = std::max(bit_width_of(max_recno), 16);
  b.bytes = (need + 2 * b.dt_bits + 7) / 8;
  b.rec_bits = b.bytes * 8 - 2 * b.dt_bits;
  if (b.rec_bits > 32) {
    // Record numbers never pass 32 bits: spare bits go to the two counts.
    b.dt_bits = (b.bytes * 8 - 32) / 2;
    b.rec_bits = 32;
  }
  return b;
}

// Both count eight bytes at a time while they last: a leaf is encoded and
// measured key by key, on every commit and every split.
uint64_t load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
// Bytes equal from the low / high address end of a word (non-zero x ^ y).
int equal_low_bytes(uint64_t diff) {
  return (std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff)) / 8;
}
int equal_high_bytes(uint64_t diff) {
  return (std::endian::native == std::endian::little ? std::countl_zero(diff) : std::countr_zero(diff)) / 8;
}

[[gnu::always_inline]] inline int trailing_fill(std::string_view key, uint8_t fill) {
  const uint64_t fills = 0x0101010101010101ull * fill;
  size_t i = key.size();
  for (; i >= 8; i -= 8)
    if (uint64_t d = load64(key.data() + i - 8) ^ fills) return static_cast<int>(key.size() - i) + equal_high_bytes(d);
  while (i > 0 && static_cast<uint8_t>(key[i - 1]) == fill) --i;
  return static_cast<int>(key.size() - i);
}

[[gnu::always_inline]] inline int shared_prefix(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    if (uint64_t d = load64(a.data() + i) ^ load64(b.data() + i)) return static_cast<int>(i) + equal_low_bytes(d);
  while (i < n && a[i] == b[i]) ++i;
  return static_cast<int>(i);
}

}  // namespace

int bit_width_of(uint64_t v) { return std::max(1, static_cast<int>(std::bit_width(v))); }

Header parse_header(const uint8_t* p, std::string_view what) {
  Header h;
  h.root = get32(p);
  h.free_head = get32(p + 4);
  h.counter = get32(p + 8);
  h.key_length = get16(p + 12);
  h.options = p[14];
  h.signature = p[15];
  h.descending = get16(p + 502) != 0;
  if (h.key_length < 1 || h.key_length > kMaxKeyLength)
    corrupt(std::string(what) + ": longitud de clave inválida");
  if (h.root % kPageSize != 0 || h.root == 0) corrupt(std::string(what) + ": raíz inválida");
  auto pool_text = [&](int pos_off, int len_off) {
    int pos = get16(p + pos_off), len = get16(p + len_off);
    if (pos < 0 || len < 0 || pos + len > 512) corrupt(std::string(what) + ": expresión fuera de lugar");
    const char* s = reinterpret_cast<const char*>(p + 512 + pos);
    size_t n = strnlen(s, static_cast<size_t>(len));
    return std::string(s, n);
  };
  h.for_expr = pool_text(504, 506);
  h.key_expr = pool_text(508, 510);
  if (std::memcmp(p + kTypeMark, "ZQK", 3) == 0 &&
      (p[kTypeMark + 3] == 'C' || p[kTypeMark + 3] == 'N' || p[kTypeMark + 3] == 'D'))
    h.key_type = static_cast<char>(p[kTypeMark + 3]);
  return h;
}

void store_header_links(const Header& h, uint8_t* p) {
  put32(p, h.root);
  put32(p + 4, h.free_head);
  put32(p + 8, h.counter);
}

void store_header(const Header& h, uint8_t* p) {
  size_t need = h.key_expr.size() + 1 + h.for_expr.size() + 1;
  if (need > 512) throw DbfError("Expresión de índice demasiado larga");
  store_header_links(h, p);
  put16(p + 12, static_cast<uint32_t>(h.key_length));
  p[14] = h.options;
  p[15] = h.signature;
  put16(p + 502, h.descending ? 1 : 0);
  std::memset(p + 512, 0, 512);
  std::memcpy(p + 512, h.key_expr.data(), h.key_expr.size());
  size_t for_pos = h.key_expr.size() + 1;
  std::memcpy(p + 512 + for_pos, h.for_expr.data(), h.for_expr.size());
  put16(p + 504, static_cast<uint32_t>(for_pos));
  put16(p + 506, static_cast<uint32_t>(h.for_expr.size() + 1));
  put16(p + 508, 0);
  put16(p + 510, static_cast<uint32_t>(h.key_expr.size() + 1));
  if (h.key_type) {
    std::memcpy(p + kTypeMark, "ZQK", 3);
    p[kTypeMark + 3] = static_cast<uint8_t>(h.key_type);
  } else {
    std::memset(p + kTypeMark, 0, 4);
  }
}

uint16_t node_attr(const Page& page) { return get16(page.data()); }

LeafLinks leaf_links(const Page& page) {
  const uint8_t* p = page.data();
  const uint16_t attr = get16(p);
  if (attr > 3 || !(attr & kAttrLeaf)) corrupt("hoja enlazada con nodo interior");
  const int count = get16(p + 2);
  const int bytes = p[23];
  if (bytes < 1 || bytes > 8 || count * bytes > kLeafSpace) corrupt("hoja con demasiadas claves");
  return {static_cast<uint32_t>(count), get32(p + 8), get32(p + 4)};
}

void decode_node(const Page& page, uint32_t offset, int klen, uint8_t fill, Node& n, bool ordered) {
  const uint8_t* p = page.data();
  n.offset = offset;
  n.attr = get16(p);
  int count = get16(p + 2);
  n.left = get32(p + 4);
  n.right = get32(p + 8);
  n.klen = klen;
  n.fill = fill;
  n.keys.clear();
  n.recnos.clear();
  n.children.clear();
  forget_packed_size(n);
  if (n.attr > 3) corrupt("atributos de nodo");
  if (!n.leaf()) {
    if (count > interior_capacity(klen)) corrupt("nodo interior con demasiadas claves");
    // Each array sized once: grown entry by entry, they would leave a trail
    // of freed blocks and end up far from the node in memory.
    n.keys.reserve(static_cast<size_t>(count) * klen);
    n.recnos.reserve(static_cast<size_t>(count));
    n.children.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const uint8_t* e = p + 12 + i * (klen + 8);
      const uint32_t recno = get32be(e + klen);
      // Entries in strict (key, record) order, as a search assumes.
      if (ordered && i > 0) {
        const int c = std::memcmp(e - (klen + 8), e, static_cast<size_t>(klen));
        if (c > 0 || (c == 0 && n.recnos.back() >= recno)) corrupt("claves fuera de orden en un nodo interior");
      }
      n.keys.append(reinterpret_cast<const char*>(e), static_cast<size_t>(klen));
      n.recnos.push_back(recno);
      uint32_t child = get32be(e + klen + 4);
      if (child % kPageSize != 0 || child == 0) corrupt("puntero de nodo hijo");
      n.children.push_back(child);
    }
    return;
  }
  int rec_bits = p[20], dup_bits = p[21], trail_bits = p[22], bytes = p[23];
  if (bytes < 1 || bytes > 8 || rec_bits + dup_bits + trail_bits > bytes * 8 || dup_bits > 16 ||
      trail_bits > 16 || rec_bits > 56)
    corrupt("formato de hoja");
  if (count * bytes > kLeafSpace) corrupt("hoja con demasiadas claves");
  uint64_t rec_mask = rec_bits >= 64 ? ~uint64_t{0} : ((uint64_t{1} << rec_bits) - 1);
  uint64_t dup_mask = (uint64_t{1} << dup_bits) - 1, trail_mask = (uint64_t{1} << trail_bits) - 1;
  // Room for the entries the page can still take (each costs at least its
  // packed bytes and one key byte, in the free bytes the header counts),
  // and the one that splits it, up to a quarter more: the next inserts
  // before a split copy no arrays, and a full leaf, which the next insert
  // splits, takes no memory it will never use.
  const int free_bytes = std::clamp(static_cast<int>(get16(p + 12)), 0, kLeafSpace);
  const size_t more = std::min(static_cast<size_t>(count) / 4 + 4, static_cast<size_t>(free_bytes / (bytes + 1)) + 1);
  reserve_leaf(n, static_cast<size_t>(count) + more);
  n.keys.resize(static_cast<size_t>(count) * klen);
  n.recnos.resize(static_cast<size_t>(count));
  int data_end = kPageSize;
  int entries_end = kLeafDataStart + count * bytes;
  for (int i = 0; i < count; ++i) {
    uint64_t v = 0;
    const uint8_t* e = p + kLeafDataStart + i * bytes;
    for (int b = bytes - 1; b >= 0; --b) v = (v << 8) | e[b];
    uint32_t recno = static_cast<uint32_t>(v & rec_mask);
    int dup = static_cast<int>((v >> rec_bits) & dup_mask);
    int trail = static_cast<int>((v >> (rec_bits + dup_bits)) & trail_mask);
    if (dup + trail > klen || (i == 0 && dup > 0)) corrupt("clave comprimida");
    int stored = klen - dup - trail;
    data_end -= stored;
    if (data_end < entries_end) corrupt("claves superpuestas en hoja");
    char* k = n.keys.data() + static_cast<size_t>(i) * klen;
    if (dup) std::memcpy(k, k - klen, static_cast<size_t>(dup));
    std::memcpy(k + dup, p + data_end, static_cast<size_t>(stored));
    std::memset(k + dup + stored, fill, static_cast<size_t>(trail));
    n.recnos[i] = recno;
  }
}

int leaf_entry_size(int klen, uint32_t max_recno) { return leaf_bits(klen, max_recno).bytes; }

int leaf_key_bytes(std::string_view prev, std::string_view key, uint8_t fill) {
  int klen = static_cast<int>(key.size());
  int trail = trailing_fill(key, fill);
  int dup = prev.empty() ? 0 : std::min(shared_prefix(prev, key), klen - trail);
  return klen - dup - trail;
}

int interior_capacity(int klen) { return kInteriorSpace / (klen + 8); }

int leaf_bytes(const Node& n, size_t begin, size_t end) {
  uint32_t max_rec = 0;
  for (size_t i = begin; i < end; ++i) max_rec = std::max(max_rec, n.recnos[i]);
  LeafBits b = leaf_bits(n.klen, max_rec);
  int total = static_cast<int>(end - begin) * b.bytes;
  for (size_t i = begin; i < end; ++i) {
    std::string_view k = n.key(i);
    int trail = trailing_fill(k, n.fill);
    int dup = i == begin ? 0 : std::min(shared_prefix(n.key(i - 1), k), n.klen - trail);
    total += n.klen - dup - trail;
  }
  return total;
}

int leaf_packed_bytes(Node& n) {
  const size_t count = n.size();
  if (n.packed_count != count) {
    uint32_t max_rec = 0;
    for (uint32_t r : n.recnos) max_rec = std::max(max_rec, r);
    n.packed_max_recno = max_rec;
    n.packed_keys = leaf_bytes(n, 0, count) - static_cast<int>(count) * leaf_entry_size(n.klen, max_rec);
    n.packed_count = count;
  }
  return static_cast<int>(count) * leaf_entry_size(n.klen, n.packed_max_recno) + n.packed_keys;
}

namespace {

// The key bytes entry `at` stores after `prev`, and its next neighbour after
// it, against the next one stored after `prev` directly: what putting `at`
// between them adds.
int key_bytes_between(const Node& n, std::string_view prev, std::string_view at, size_t next) {
  int added = leaf_key_bytes(prev, at, n.fill);
  if (next < n.size()) {
    std::string_view nk = n.key(next);
    added += leaf_key_bytes(at, nk, n.fill) - leaf_key_bytes(prev, nk, n.fill);
  }
  return added;
}

}  // namespace

void leaf_insert(Node& n, size_t i, std::string_view key, uint32_t recno) {
  const bool known = n.packed_count == n.size();
  if (known) {
    std::string_view prev = i ? n.key(i - 1) : std::string_view();
    n.packed_keys += key_bytes_between(n, prev, key, i);
    n.packed_max_recno = std::max(n.packed_max_recno, recno);
  }
  n.keys.insert(i * static_cast<size_t>(n.klen), key.data(), static_cast<size_t>(n.klen));
  n.recnos.insert(n.recnos.begin() + static_cast<ptrdiff_t>(i), recno);
  n.packed_count = known ? n.size() : Node::kPackedUnknown;
}

void reserve_leaf(Node& n, size_t entries) {
  // Long keys that share most of their bytes pack many to a page: a cached
  // leaf holds no more than a few pages of memory ahead of its entries.
  const size_t klen = static_cast<size_t>(std::max(n.klen, 1));
  const size_t most = std::max(entries, n.recnos.size());
  const size_t room = std::max(std::min(most, 4 * kPageSize / klen), n.recnos.size());
  n.keys.reserve(room * klen);
  n.recnos.reserve(room);
}

void leaf_erase(Node& n, size_t i) {
  const bool known = n.packed_count == n.size();
  const uint32_t gone = n.recnos[i];
  if (known) {
    std::string_view prev = i ? n.key(i - 1) : std::string_view();
    n.packed_keys -= key_bytes_between(n, prev, n.key(i), i + 1);
  }
  n.keys.erase(i * static_cast<size_t>(n.klen), static_cast<size_t>(n.klen));
  n.recnos.erase(n.recnos.begin() + static_cast<ptrdiff_t>(i));
  if (known && gone == n.packed_max_recno) {
    uint32_t max_rec = 0;
    for (uint32_t r : n.recnos) max_rec = std::max(max_rec, r);
    n.packed_max_recno = max_rec;
  }
  n.packed_count = known ? n.size() : Node::kPackedUnknown;
}

bool node_fits(const Node& n) {
  if (n.leaf()) return leaf_bytes(n, 0, n.size()) <= kLeafSpace;
  return static_cast<int>(n.size()) <= interior_capacity(n.klen);
}

void encode_node(const Node& n, Page& page) {
  page.fill(0);
  uint8_t* p = page.data();
  put16(p, n.attr);
  put16(p + 2, static_cast<uint32_t>(n.size()));
  put32(p + 4, n.left);
  put32(p + 8, n.right);
  int klen = n.klen;
  if (!n.leaf()) {
    for (size_t i = 0; i < n.size(); ++i) {
      uint8_t* e = p + 12 + i * (klen + 8);
      std::memcpy(e, n.keys.data() + i * klen, static_cast<size_t>(klen));
      put32be(e + klen, n.recnos[i]);
      put32be(e + klen + 4, n.children[i]);
    }
    return;
  }
  uint32_t max_rec = 0;
  for (uint32_t r : n.recnos) max_rec = std::max(max_rec, r);
  LeafBits b = leaf_bits(klen, max_rec);
  uint64_t rec_mask = (uint64_t{1} << b.rec_bits) - 1;
  uint64_t dt_mask = (uint64_t{1} << b.dt_bits) - 1;
  put32(p + 14, static_cast<uint32_t>(std::min<uint64_t>(rec_mask, 0xFFFFFFFF)));
  p[18] = static_cast<uint8_t>(dt_mask);
  p[19] = static_cast<uint8_t>(dt_mask);
  p[20] = static_cast<uint8_t>(b.rec_bits);
  p[21] = static_cast<uint8_t>(b.dt_bits);
  p[22] = static_cast<uint8_t>(b.dt_bits);
  p[23] = static_cast<uint8_t>(b.bytes);
  int data_end = kPageSize;
  // The packed entries are gathered apart, each stored as a whole word
  // whose spare bytes the next entry overwrites, and copied in at the end:
  // stored in the page, a word could reach the keys at its far end.
  std::array<uint8_t, kLeafSpace + 8> entries;
  for (size_t i = 0; i < n.size(); ++i) {
    std::string_view k = n.key(i);
    int trail = trailing_fill(k, n.fill);
    int dup = i == 0 ? 0 : std::min(shared_prefix(n.key(i - 1), k), klen - trail);
    int stored = klen - dup - trail;
    data_end -= stored;
    // The keys and the packed entries must not meet: a leaf that does not
    // fit is never written over its neighbour's bytes.
    if (data_end < kLeafDataStart + static_cast<int>(i + 1) * b.bytes)
      throw DbfError("Error interno: nodo de índice desbordado");
    std::memcpy(p + data_end, k.data() + dup, static_cast<size_t>(stored));
    uint64_t v = (n.recnos[i] & rec_mask) | (static_cast<uint64_t>(dup) << b.rec_bits) |
                 (static_cast<uint64_t>(trail) << (b.rec_bits + b.dt_bits));
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    std::memcpy(entries.data() + i * b.bytes, &v, 8);
  }
  std::memcpy(p + kLeafDataStart, entries.data(), n.size() * b.bytes);
  int free_bytes = data_end - (kLeafDataStart + static_cast<int>(n.size()) * b.bytes);
  put16(p + 12, static_cast<uint32_t>(std::max(free_bytes, 0)));
}

}  // namespace dbf::cdx
