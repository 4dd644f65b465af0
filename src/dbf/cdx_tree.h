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
//
// Every page a search or a walk reads is held to the invariants it can
// check at once: the root carries the root bit and no siblings; a child
// carries no root bit, is not empty and ends on the record its parent's
// entry for it names (a leaf: on that whole entry, and it starts past the
// entry before); a sibling reached by a link is of the same kind, not
// empty, links back, and starts past where the page it came from ends;
// neighbours in a leaf a walk steps through are in order. A page that
// breaks one raises "Índice dañado" naming the tag and the page, so a
// damaged tag never answers short.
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
  // `tag` names the tree in damage reports (nullptr: the tag directory).
  CdxTree(CdxFile& f, uint32_t root, int klen, uint8_t fill, std::function<void(uint32_t)> set_root,
          const std::string* tag = nullptr)
      : f_(f), root_(root), klen_(klen), fill_(fill), set_root_(std::move(set_root)), tag_(tag) {}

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
  // The root, checked as a root. (These three are inline, defined where
  // the tree is: every search goes through them.)
  inline std::shared_ptr<Node> root_node();
  inline void check_root(const Node& root) const;
  // Child `i` of `parent`, just read, against its parent's entries.
  inline void check_child(const Node& parent, size_t i, const Node& child) const;
  // `to`, reached from `from` by its right (or left) link, against it.
  void check_sibling(const Node& from, const Node& to, bool rightwards) const;
  // The header of the leaf at `page`, reached by the right link of leaf
  // `came`: it links back and is not empty.
  LeafLinks leaf_links_from(uint32_t came, uint32_t page);
  [[noreturn]] void damaged(uint32_t page, const std::string& what) const;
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
  const std::string* tag_;
};

}  // namespace dbf::cdx
