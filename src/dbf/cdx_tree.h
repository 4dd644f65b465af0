// CdxTree: one compact B-tree of a CDX bag (a tag, or the tag directory),
// in stored (ascending) order: entries sorted by key bytes, ties by record
// number. Runs inside the caller's FileLock.
//
// Invariants kept on every change: each interior key and record number is
// exactly the last entry of its child; nodes of one level are chained by
// their left/right links in order; only the root carries the root bit; no
// node except the root is empty; an interior root has at least two
// children. Nodes split when their entries no longer fit; a node less than
// a third full joins its neighbour under the same parent when the two fit
// in one page; empty nodes are dropped; the root shrinks when it has a
// single child.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/cdx_file.h"
#include "dbf/index_bag.h"

namespace dbf::cdx {

class CdxTree {
 public:
  // `root` is read now; `set_root` is called whenever the root moves.
  CdxTree(CdxFile& f, uint32_t root, int klen, uint8_t fill, std::function<void(uint32_t)> set_root)
      : f_(f), root_(root), klen_(klen), fill_(fill), set_root_(std::move(set_root)) {}

  // A position: a leaf and an index in it; leaf == nullptr is past the end.
  struct Cursor {
    std::shared_ptr<Node> leaf;
    size_t idx = 0;
    bool end() const { return !leaf; }
  };

  Cursor begin();
  Cursor end() { return {}; }
  Cursor first_greater(std::string_view key, uint32_t recno);        // > (key, recno)
  Cursor first_not_less(std::string_view key, uint32_t recno);       // >= (key, recno)
  Cursor first_prefix_not_less(std::string_view prefix);             // key prefix >= prefix
  Cursor first_prefix_greater(std::string_view prefix);              // key prefix > prefix
  void next(Cursor& c);
  void prev(Cursor& c);  // from end(): the last entry; before the first: end()
  std::optional<Entry> at(const Cursor& c) const;
  // Entries from `from` up to but not including `to`.
  uint64_t distance(Cursor from, const Cursor& to);
  // The entry `n` places after `from` (end() past the last), stepping over
  // whole leaves.
  Cursor advance(Cursor from, uint64_t n);

  // False when (key, recno) was already present.
  bool insert(std::string_view key, uint32_t recno);
  // False when (key, recno) was not present.
  bool remove(std::string_view key, uint32_t recno);

  // Writes a new tree from entries in order; returns its root. Used for a
  // new or rebuilt tag; the old tree must have been freed.
  static uint32_t build(CdxFile& f, int klen, uint8_t fill, const std::vector<Entry>& sorted);
  // Frees every page of the tree rooted at `root`.
  static void free_tree(CdxFile& f, uint32_t root, int klen, uint8_t fill);

  uint32_t root() const { return root_; }

 private:
  struct Step {
    std::shared_ptr<Node> node;
    size_t idx;
  };
  using Path = std::vector<Step>;
  template <class Pred>
  Cursor descend(Pred pred);
  Path path_to(std::string_view key, uint32_t recno);
  std::shared_ptr<Node> load(uint32_t off) { return f_.node(off, klen_, fill_); }
  void settle(Path& path, size_t level, bool appended);
  void update_parent_keys(Path& path, size_t level);
  void remove_child(Path& path, size_t level);
  // A leaf's verdicts come from its kept packed size (see leaf_insert).
  bool fits(Node& n) const;
  bool underfull(Node& n) const;
  // Joins an underfull node with its neighbour under the same parent when
  // both fit in one page; true when it did (the path then names the joined
  // node and the parent has one entry less).
  bool merge_with_sibling(Path& path, size_t level);
  std::vector<std::pair<size_t, size_t>> split_ranges(const Node& n, bool appended);
  void collapse_root();
  void set_root(uint32_t r) {
    root_ = r;
    set_root_(r);
  }

  CdxFile& f_;
  uint32_t root_;
  int klen_;
  uint8_t fill_;
  std::function<void(uint32_t)> set_root_;
};

}  // namespace dbf::cdx
