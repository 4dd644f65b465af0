// Whole-tag builds for reindex and ORDCREATE: one sequential pass over the
// table collects the (key, record) pairs of every tag being built, each
// tag's pairs are sorted, and the tree is written bottom up: packed leaves
// filled to the page, then interior levels, then the tag header, all in one
// commit of the bag (journaled like any other commit, so a build killed or
// refused by a full disk leaves the bag as it was).
//
// A shared bag's rebuild goes through that journaled commit rather than
// writing a new file and renaming it into place: other terminals keep the
// bag open by descriptor between their locks, and a renamed-over file
// would leave them reading and writing the old one; so it journals the old
// pages it overwrites, one more write of the bag's size. A bag nobody else
// has open (its table open exclusively) is rebuilt whole into a work file
// renamed over it (CdxFile::replace_with_work): nothing is journaled.
//
// Keys that are a plain field, or a concatenation of character fields, are
// taken from the record bytes without the evaluator; a FOR condition that
// is exactly "not deleted" reads the deletion mark. Everything else goes
// through the compiled expression, evaluated with the record made current
// by the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbf/index_bag.h"
#include "xbase/eval.h"

namespace dbf {

class Table;
namespace cdx {
class CdxBag;
}

// Allocates buffers of a few megabytes and more straight from the system,
// asking for huge pages: on some systems the first touch of ordinary pages
// costs more than sorting what they hold.
void* allocate_large(size_t bytes);
void free_large(void* p, size_t bytes);

template <class T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(allocate_large(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { free_large(p, n * sizeof(T)); }
  // Growing a buffer leaves the new elements uninitialized: every user
  // writes them before reading, and zeroing megabytes first costs a pass.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const LargeAllocator<U>&) const { return true; }
};

// Fixed-width keys back to back with their record numbers.
struct KeyRun {
  int klen = 0;
  std::vector<char, LargeAllocator<char>> keys;  // size() * klen bytes (resize() leaves new bytes unset)
  std::vector<uint32_t, LargeAllocator<uint32_t>> recnos;

  size_t size() const { return recnos.size(); }
  std::string_view key(size_t i) const { return {keys.data() + i * static_cast<size_t>(klen), static_cast<size_t>(klen)}; }
};

// Sorts by key bytes, ties by record number (the input must be in record
// order, as collect_keys leaves it). A unique run then keeps the first
// record of each key.
void sort_keys(KeyRun& run, bool unique);

// Evaluates a compiled block with `image` made the current record `recno`
// of the table's work area.
using RecordEval = std::function<xb::Value(const xb::BlockPtr& block, uint32_t recno, const std::string& image)>;

// The keys of every record of `table` for each tag, in record order (one
// pass, large reads). A tag's key is fitted to its type and length as
// encode_key does; records its FOR condition refuses are left out.
std::vector<KeyRun> collect_keys(Table& table, const std::vector<TagInfo>& tags, const RecordEval& eval);

// Bytes the sorted run takes in compact leaves packed without page breaks:
// each entry's packed record number and counts plus the key bytes it keeps
// after dropping what it shares with the previous key and its trailing
// fill. The floor a built tag's leaves can reach.
uint64_t packed_key_bytes(const KeyRun& run, uint8_t fill);

// Builds (or replaces) one tag of `bag` from the table.
void build_tag(cdx::CdxBag& bag, Table& table, const TagInfo& info, const RecordEval& eval);

// Rebuilds every tag of `bag` from the table in one pass and one commit.
// When the bag holds no other tags the whole file is laid out again: tag
// trees fill every page but the headers and the tag directory, and the
// file ends at the last page used (no free pages are left).
void rebuild_tags(cdx::CdxBag& bag, Table& table, const std::vector<TagInfo>& tags, const RecordEval& eval);

}  // namespace dbf
