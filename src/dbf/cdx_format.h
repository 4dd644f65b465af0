// The FoxPro compact compound index (CDX) file layout: header and node
// pages, and their conversion to and from memory. Pure functions over
// byte buffers; the paging, locking and tree logic live elsewhere.
//
// A bag starts with a 1024-byte header (512 bytes of fields, 512 bytes of
// expression pool) whose tree is the tag directory: a compact B-tree keyed by
// the blank-padded 10-byte tag name whose "record number" is the file offset
// of that tag's own 1024-byte header. Every tag header has the same layout;
// its root points at the tag's B-tree. All nodes are 512 bytes:
//
//   bytes 0-1 attributes (bit 0 root, bit 1 leaf), 2-3 key count,
//   4-7 left sibling, 8-11 right sibling (0xFFFFFFFF: none), all little-endian.
//   Interior: from byte 12, per key: key bytes, record number (big-endian),
//   child offset (big-endian); each key is the last key of its child.
//   Leaf: 12-13 free bytes, 14-17 record-number mask, 18 duplicate mask,
//   19 trailing mask, 20-22 bit counts of the three, 23 bytes per entry;
//   from byte 24 the packed entries (record number in the low bits, then the
//   count of bytes shared with the previous key, then the count of trailing
//   fill bytes dropped), and from the page end downwards the remaining key
//   bytes of each entry in turn.
//
// Header fields (little-endian): 0 root, 4 free-page list head (0 or
// 0xFFFFFFFF: empty; a free page holds the next one in its first 4 bytes),
// 8 change counter, 12 key length, 14 options, 15 signature, 502 descending,
// 504/506 FOR expression position/length, 508/510 key expression
// position/length within the pool at 512 (each stored with its NUL).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbf::cdx {

constexpr uint32_t kPageSize = 512;
constexpr uint32_t kHeaderSize = 1024;
constexpr uint32_t kNoPage = 0xFFFFFFFF;
constexpr int kMaxKeyLength = 240;
constexpr int kTagNameLength = 10;
constexpr int kLeafDataStart = 24;
constexpr int kLeafSpace = kPageSize - kLeafDataStart;  // 488
constexpr int kInteriorSpace = kPageSize - 12;            // 500

constexpr uint8_t kOptUnique = 0x01;
constexpr uint8_t kOptFor = 0x08;
constexpr uint8_t kOptCompact = 0x20;
constexpr uint8_t kOptCompound = 0x40;
constexpr uint8_t kOptStructure = 0x80;

constexpr uint16_t kAttrRoot = 1;
constexpr uint16_t kAttrLeaf = 2;

using Page = std::array<uint8_t, kPageSize>;

struct Header {
  uint32_t root = 0;
  uint32_t free_head = 0;
  uint32_t counter = 0;
  int key_length = 0;
  uint8_t options = 0;
  uint8_t signature = 1;
  bool descending = false;
  std::string key_expr;
  std::string for_expr;
  char key_type = 0;  // as recorded by this engine's writer; 0 when unknown
};

// Reads the 1024 bytes of a header; throws DbfError when it makes no sense.
Header parse_header(const uint8_t* bytes, std::string_view what);
// Writes every field of `h` into an existing 1024-byte image, keeping the
// bytes this engine does not use. Throws when the expressions do not fit.
void store_header(const Header& h, uint8_t* bytes);
// Only root, free-list head and counter (the fields that change often).
void store_header_links(const Header& h, uint8_t* bytes);

// A node in memory: keys are full length (klen bytes each), concatenated.
struct Node {
  uint32_t offset = 0;
  uint16_t attr = 0;
  uint32_t left = kNoPage;
  uint32_t right = kNoPage;
  int klen = 0;
  uint8_t fill = ' ';
  std::string keys;
  std::vector<uint32_t> recnos;
  std::vector<uint32_t> children;  // interior nodes only
  // A leaf's packed size, kept by leaf_insert and leaf_erase so a change
  // costs the length of a key rather than a pass over the leaf: the key
  // bytes its entries store and its largest record number, both valid
  // while packed_count equals the entry count.
  int packed_keys = 0;
  uint32_t packed_max_recno = 0;
  size_t packed_count = kPackedUnknown;
  static constexpr size_t kPackedUnknown = static_cast<size_t>(-1);
  // Interior nodes: where each child's decoded node and arrays were last
  // found in memory, so the next descent can ask for them at once. The
  // addresses are only ever prefetched, never read through: a stale hint
  // costs a wasted request, never a wrong answer. `cached` is the child
  // itself, taken (by the page cache's owner) only while the cache reports
  // that nothing has left it since `departures`: the child is then still the
  // cached object in `slot`, and the cache search can be skipped.
  struct ChildHint {
    const void* node = nullptr;
    const char* keys = nullptr;
    const void* refs = nullptr;
    uint32_t key_bytes = 0;
    uint32_t ref_bytes = 0;
    std::weak_ptr<Node> cached;
    void* slot = nullptr;
    uint64_t departures = 0;
  };
  std::vector<ChildHint> child_hints;

  bool leaf() const { return attr & kAttrLeaf; }
  bool root() const { return attr & kAttrRoot; }
  size_t size() const { return recnos.size(); }
  std::string_view key(size_t i) const { return std::string_view(keys).substr(i * klen, klen); }
};

uint16_t node_attr(const Page& page);
// A leaf's key count and siblings read from its page header, without
// decoding its keys (counting walks); throws DbfError when the page is not
// a sound leaf header.
struct LeafLinks {
  uint32_t count = 0;
  uint32_t right = kNoPage;
  uint32_t left = kNoPage;
};
LeafLinks leaf_links(const Page& page);
// Decodes a page; throws DbfError on any inconsistency (an interior node's
// entries out of strict (key, record) order, unless `ordered` is false: a
// look at a page whose keys' fill byte is only being guessed). A leaf's
// order is checked where it is walked (cdx_tree.h), at no extra cost.
void decode_node(const Page& page, uint32_t offset, int klen, uint8_t fill, Node& out, bool ordered = true);
// Bytes the leaf entries [begin, end) need when they start a leaf.
int leaf_bytes(const Node& n, size_t begin, size_t end);
int interior_capacity(int klen);
// Counts every entry: the check before a page is written.
bool node_fits(const Node& n);
// The bytes a whole leaf needs, from the kept packed size (counted once
// when unknown). Any change to a leaf's entries other than through
// leaf_insert and leaf_erase must call forget_packed_size.
int leaf_packed_bytes(Node& n);
// Inserts the entry at position i / removes entry i, keeping the packed
// size current from the entry and its two neighbours.
void leaf_insert(Node& n, size_t i, std::string_view key, uint32_t recno);
void leaf_erase(Node& n, size_t i);
// Sizes a leaf's arrays for `entries` entries (no more than four pages of
// key bytes), so the inserts before its next split copy no arrays.
void reserve_leaf(Node& n, size_t entries);
inline void forget_packed_size(Node& n) { n.packed_count = Node::kPackedUnknown; }
// Encodes a node that fits.
void encode_node(const Node& n, Page& page);

// Bytes of one packed leaf entry when the largest record number is
// `max_recno`, and the key bytes an entry stores after `prev` (empty for the
// first entry of a leaf). Used to pack leaves without encoding them.
int leaf_entry_size(int klen, uint32_t max_recno);
int leaf_key_bytes(std::string_view prev, std::string_view key, uint8_t fill);

// Bits needed to hold v (at least 1).
int bit_width_of(uint64_t v);

}  // namespace dbf::cdx
