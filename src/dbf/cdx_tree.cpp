#include "dbf/cdx_tree.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>

#include "dbf/key_codec.h"

namespace dbf::cdx {

namespace {

constexpr int kMaxDepth = 32;

// memcmp's sign over `len` bytes, eight at a time while they last (keys
// are short: a call to memcmp costs more than the comparison).
[[gnu::always_inline]] inline int compare_bytes(const char* a, const char* b, size_t len) {
  auto sign = [](uint64_t x, uint64_t y) { return static_cast<int>(x > y) - static_cast<int>(x < y); };
  auto word = [&](const char* pa, const char* pb) {
    uint64_t x, y;
    std::memcpy(&x, pa, 8);
    std::memcpy(&y, pb, 8);
    if constexpr (std::endian::native == std::endian::little) {
      x = __builtin_bswap64(x);
      y = __builtin_bswap64(y);
    }
    return sign(x, y);
  };
  if (len >= 8) {
    for (; len >= 8; a += 8, b += 8, len -= 8)
      if (int c = word(a, b)) return c;
    // The last bytes as the word that ends with them: the bytes it shares
    // with the word before are equal, so only the new ones decide.
    if (len == 0) return 0;
    return word(a + len - 8, b + len - 8);
  }
  // The last bytes as one big-endian number.
  uint64_t x = 0, y = 0;
  for (; len > 0; ++a, ++b, --len) {
    x = x << 8 | static_cast<unsigned char>(*a);
    y = y << 8 | static_cast<unsigned char>(*b);
  }
  return sign(x, y);
}

// The first index in [0, size) whose entry `pred` accepts (size when none),
// for a predicate false up to some index and true from there on. A plain
// halving with jumps: on pages not in the processor's cache its guesses
// start the next key's load early, which a search without branches, waiting
// on each comparison, would not.
template <class Pred>
[[gnu::always_inline]] inline size_t first_accepted(size_t size, Pred pred) {
  size_t lo = 0, hi = size;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (pred(mid)) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

[[gnu::always_inline]] inline int compare_entry(const Node& n, size_t i, std::string_view key, uint32_t recno) {
  if (int c = compare_bytes(n.keys.data() + i * n.klen, key.data(), static_cast<size_t>(n.klen))) return c;
  if (n.recnos[i] != recno) return n.recnos[i] < recno ? -1 : 1;
  return 0;
}

// A key prefix compared with the tag's fixed-width keys as compare_prefix
// does: the first min(key length, prefix length) bytes word by word, then
// the rest of a longer prefix against the fill byte that pads every key,
// whose verdict is the same for all keys and so is worked out once.
struct PrefixProbe {
  const char* bytes;
  size_t shared;
  int past_key = 0;
  PrefixProbe(std::string_view prefix, int klen, uint8_t fill)
      : bytes(prefix.data()), shared(std::min(prefix.size(), static_cast<size_t>(klen))) {
    for (size_t i = shared; i < prefix.size() && past_key == 0; ++i) {
      const auto p = static_cast<uint8_t>(prefix[i]);
      if (p != fill) past_key = fill < p ? -1 : 1;
    }
  }
  int compare(const Node& n, size_t i) const {
    if (int c = compare_bytes(n.keys.data() + i * static_cast<size_t>(n.klen), bytes, shared)) return c;
    return past_key;
  }
};

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

// Entry `i` of `a` against entry `j` of `b` (both of the tree's key length).
[[gnu::always_inline]] inline int compare_entries(const Node& a, size_t i, const Node& b, size_t j) {
  if (int c = compare_bytes(a.keys.data() + i * a.klen, b.keys.data() + j * b.klen, static_cast<size_t>(a.klen)))
    return c;
  if (a.recnos[i] != b.recnos[j]) return a.recnos[i] < b.recnos[j] ? -1 : 1;
  return 0;
}

constexpr const char* kDamagePrefix = "Índice dañado: ";

// A search of a node reads a handful of its keys one after another, and
// then a record number or a child; asking for every cache line of those
// first lets their misses overlap instead of following one another.
void prefetch_lines(const void* from, size_t bytes) {
  constexpr size_t kLine = 64;
  const char* p = static_cast<const char*>(from);
  for (size_t i = 0; i < bytes; i += kLine) __builtin_prefetch(p + i);
}

void prefetch_search(const Node& n) {
  prefetch_lines(n.keys.data(), n.keys.size());
  const auto& refs = n.leaf() ? n.recnos : n.children;
  prefetch_lines(refs.data(), refs.size() * sizeof(uint32_t));
}

// Before a descent looks up child `i` of `parent`, asks for the memory that
// child was last found in: its node, keys and references then arrive while
// the page cache is searched, rather than each after the one before.
void prefetch_child(const Node& parent, size_t i) {
  if (i >= parent.child_hints.size()) return;
  const Node::ChildHint& h = parent.child_hints[i];
  if (!h.node) return;
  prefetch_lines(h.node, sizeof(Node));
  prefetch_lines(h.keys, h.key_bytes);
  prefetch_lines(h.refs, h.ref_bytes);
}

// The hint for child `i` of `parent`, the hint list sized to its children.
Node::ChildHint& hint_of(Node& parent, size_t i) {
  if (parent.child_hints.size() != parent.children.size()) parent.child_hints.assign(parent.children.size(), {});
  return parent.child_hints[i];
}

void remember_child(Node::ChildHint& h, const Node& child) {
  const auto& refs = child.leaf() ? child.recnos : child.children;
  h.node = &child;
  h.keys = child.keys.data();
  h.refs = refs.data();
  h.key_bytes = static_cast<uint32_t>(std::min<size_t>(child.keys.size(), 1024));
  h.ref_bytes = static_cast<uint32_t>(std::min<size_t>(refs.size() * sizeof(uint32_t), 1024));
}

void append_entry(Node& to, const Node& from, size_t i) {
  to.keys.append(from.key(i));
  to.recnos.push_back(from.recnos[i]);
  if (!from.leaf()) to.children.push_back(from.children[i]);
}

}  // namespace

void CdxTree::damaged(uint32_t page, const std::string& what) const {
  const std::string where = tag_ ? "la etiqueta " + *tag_ + " de " + f_.path() : "el directorio de etiquetas de " + f_.path();
  throw DbfError(kDamagePrefix + where + ", página " + hex(page) + ": " + what + "; reindexe la tabla");
}

[[gnu::always_inline]] inline void CdxTree::check_root(const Node& root) const {
  // A root pointer aimed anywhere else in the tree would walk a part of
  // it as if it were all of it.
  if (!root.root() || root.left != kNoPage || root.right != kNoPage) damaged(root.offset, "la raíz no es una página raíz");
}

[[gnu::always_inline]] inline std::shared_ptr<Node> CdxTree::root_node() {
  auto n = load(root_);
  check_root(*n);
  return n;
}

LeafLinks CdxTree::leaf_links_from(uint32_t came, uint32_t page) {
  const LeafLinks l = f_.leaf_links(page);
  if (l.left != came) damaged(page, "sus enlaces no se corresponden con los de la página " + hex(came));
  if (l.count == 0) damaged(page, "hoja vacía");
  return l;
}

// A sound child costs three comparisons: its last record number is the one
// its parent's entry for it names (a page reached from elsewhere in the
// tree, or cut short, ends on another); the keys are compared only when it
// is not.
[[gnu::always_inline]] inline void CdxTree::check_child(const Node& parent, size_t i, const Node& child) const {
  const size_t n = child.size();
  if (__builtin_expect(!child.root() && n != 0 && child.recnos[n - 1] == parent.recnos[i], 1)) return;
  if (child.root()) damaged(child.offset, "página interior marcada como raíz");
  if (n == 0) damaged(child.offset, child.leaf() ? "hoja vacía" : "nodo interior vacío");
  if (compare_entries(child, n - 1, parent, i) != 0)
    damaged(child.offset, "su última clave no es la que el nodo padre " + hex(parent.offset) + " guarda para ella");
  damaged(child.offset, "claves fuera de orden con la página anterior");
}

void CdxTree::check_sibling(const Node& from, const Node& to, bool rightwards) const {
  if (to.leaf() != from.leaf()) damaged(to.offset, "hoja enlazada con nodo interior");
  if (to.root()) damaged(to.offset, "página interior marcada como raíz");
  if ((rightwards ? to.left : to.right) != from.offset)
    damaged(to.offset, "sus enlaces no se corresponden con los de la página " + hex(from.offset));
  if (to.size() == 0) damaged(to.offset, to.leaf() ? "hoja vacía" : "nodo interior vacío");
  const int c = rightwards ? compare_entries(from, from.size() - 1, to, 0) : compare_entries(to, to.size() - 1, from, 0);
  if (c >= 0) damaged(to.offset, "claves fuera de orden con la página " + hex(from.offset));
}

// Inline into each search, so its predicate's comparisons are compiled
// with the search (they are most of a seek's work).
template <class Pred>
[[gnu::always_inline]] inline CdxTree::Cursor CdxTree::descend(Pred pred) {
  auto n = root_node();
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    prefetch_search(*n);
    // Each key an interior search reads is next to the child it may choose
    // (the first accepted index is a probed one or the one after it): their
    // hints are asked for as the search goes, so the chosen one is on its
    // way when the search ends.
    const Node::ChildHint* hints = n->child_hints.size() == n->size() ? n->child_hints.data() : nullptr;
    size_t lo = first_accepted(n->size(), [&](size_t i) {
      if (hints) {
        __builtin_prefetch(hints + i);
        if (i + 1 < n->size()) __builtin_prefetch(hints + i + 1);
      }
      return pred(*n, i);
    });
    if (n->leaf()) {
      Cursor c{n, lo};
      if (lo >= n->size()) {
        c.idx = n->size() ? n->size() - 1 : 0;
        if (n->size()) next(c);
        else c = {};
      }
      return c;
    }
    if (lo == n->size()) return {};
    prefetch_child(*n, lo);
    const uint32_t off = n->children[lo];
    Node::ChildHint& hint = hint_of(*n, lo);
    auto child = f_.node(off, klen_, fill_, hint);
    if (hint.node != child.get() || hint.departures != f_.cache_departures()) {
      remember_child(hint, *child);
      f_.hint_cached(off, child, hint);
    }
    check_child(*n, lo, *child);
    n = std::move(child);
  }
  damaged(root_, "árbol demasiado profundo");
}

CdxTree::Cursor CdxTree::begin() {
  auto n = root_node();
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    // Only the root may be empty (an empty tag).
    if (n->leaf()) return n->size() == 0 ? Cursor{} : Cursor{n, 0};
    if (n->size() == 0) damaged(n->offset, "nodo interior vacío");
    auto child = load(n->children[0]);
    check_child(*n, 0, *child);
    n = std::move(child);
  }
  damaged(root_, "árbol demasiado profundo");
}

CdxTree::Cursor CdxTree::first_greater(std::string_view key, uint32_t recno) {
  return descend([&](const Node& n, size_t i) { return compare_entry(n, i, key, recno) > 0; });
}
CdxTree::Cursor CdxTree::first_not_less(std::string_view key, uint32_t recno) {
  return descend([&](const Node& n, size_t i) { return compare_entry(n, i, key, recno) >= 0; });
}
CdxTree::Cursor CdxTree::first_prefix_not_less(std::string_view prefix) {
  const PrefixProbe probe(prefix, klen_, fill_);
  return descend([&](const Node& n, size_t i) { return probe.compare(n, i) >= 0; });
}
CdxTree::Cursor CdxTree::first_prefix_greater(std::string_view prefix) {
  const PrefixProbe probe(prefix, klen_, fill_);
  return descend([&](const Node& n, size_t i) { return probe.compare(n, i) > 0; });
}

void CdxTree::next(Cursor& c) {
  if (c.end()) return;
  if (++c.idx < c.leaf->size()) return;
  // The leaf it came from is not empty (only a root may be, and a root
  // has no sibling), and neither is the one it reaches, so one step does.
  if (c.leaf->right == kNoPage) {
    c = {};
    return;
  }
  auto right = load(c.leaf->right);
  check_sibling(*c.leaf, *right, true);
  c = {std::move(right), 0};
}

void CdxTree::prev(Cursor& c) {
  if (c.end()) {
    auto n = root_node();
    for (int depth = 0; depth < kMaxDepth; ++depth) {
      if (n->leaf()) {
        c = n->size() == 0 ? Cursor{} : Cursor{n, n->size() - 1};
        return;
      }
      if (n->size() == 0) damaged(n->offset, "nodo interior vacío");
      auto child = load(n->children.back());
      check_child(*n, n->size() - 1, *child);
      n = std::move(child);
    }
    damaged(root_, "árbol demasiado profundo");
  }
  if (c.idx > 0) {
    --c.idx;
    return;
  }
  if (c.leaf->left == kNoPage) {
    c = {};
    return;
  }
  auto left = load(c.leaf->left);
  check_sibling(*c.leaf, *left, false);
  c = {left, left->size() - 1};
}

std::optional<Entry> CdxTree::at(const Cursor& c) const {
  if (c.end()) return std::nullopt;
  return Entry{std::string(c.leaf->key(c.idx)), c.leaf->recnos[c.idx]};
}

// The leaves between the two ends are counted from their page headers,
// without decoding their keys: a count over a large scope reads each page
// once and decodes only where it starts and ends.
uint64_t CdxTree::distance(Cursor from, const Cursor& to) {
  if (from.end()) return 0;
  if (!to.end() && to.leaf->offset == from.leaf->offset) return to.idx - from.idx;
  uint64_t count = from.leaf->size() - from.idx;
  uint32_t guard = f_.file_end() / kPageSize + 1;
  for (uint32_t came = from.leaf->offset, page = from.leaf->right; page != kNoPage && guard-- != 0;) {
    if (!to.end() && to.leaf->offset == page) return count + to.idx;
    const LeafLinks l = leaf_links_from(came, page);
    count += l.count;
    came = page;
    page = l.right;
  }
  return count;
}

CdxTree::Cursor CdxTree::advance(Cursor from, uint64_t n) {
  if (from.end()) return from;
  const uint64_t here = from.leaf->size() - from.idx;
  if (n < here) {
    from.idx += static_cast<size_t>(n);
    return from;
  }
  n -= here;
  uint32_t guard = f_.file_end() / kPageSize + 1;
  for (uint32_t came = from.leaf->offset, page = from.leaf->right; page != kNoPage && guard-- != 0;) {
    const LeafLinks l = leaf_links_from(came, page);
    if (n < l.count) {
      Cursor c;
      c.leaf = load(page);
      if (!c.leaf->leaf()) damaged(page, "hoja enlazada con nodo interior");
      c.idx = static_cast<size_t>(n);
      return c;
    }
    n -= l.count;
    came = page;
    page = l.right;
  }
  return {};
}

CdxTree::Path CdxTree::path_to(std::string_view key, uint32_t recno) {
  Path path;
  path.reserve(8);  // one allocation for any tree of a usual depth
  // The descent of a search (descend): the child chosen is found through
  // its parent's hint without a cache search, and its memory is asked for
  // while the parent is still being searched. Random keys reach a leaf not
  // touched for a while; those requests overlap its misses.
  auto n = root_node();
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    prefetch_search(*n);
    // An entry past a node's last one (appends in key order) is placed
    // with one comparison instead of a search.
    const size_t size = n->size();
    const Node::ChildHint* hints = !n->leaf() && n->child_hints.size() == size ? n->child_hints.data() : nullptr;
    size_t lo = size && compare_entry(*n, size - 1, key, recno) < 0
                    ? size
                    : first_accepted(size, [&](size_t i) {
                        if (hints) {
                          __builtin_prefetch(hints + i);
                          if (i + 1 < size) __builtin_prefetch(hints + i + 1);
                        }
                        return compare_entry(*n, i, key, recno) >= 0;
                      });
    if (n->leaf()) {
      path.push_back({std::move(n), lo});
      return path;
    }
    if (size == 0) damaged(n->offset, "nodo interior vacío");
    if (lo == size) lo = size - 1;
    prefetch_child(*n, lo);
    const uint32_t off = n->children[lo];
    Node::ChildHint& hint = hint_of(*n, lo);
    auto child = f_.node(off, klen_, fill_, hint);
    // Inserts move a leaf's arrays: the hint follows them.
    if (hint.node != child.get() || hint.keys != child->keys.data() || hint.departures != f_.cache_departures()) {
      remember_child(hint, *child);
      f_.hint_cached(off, child, hint);
    }
    check_child(*n, lo, *child);
    path.push_back({std::move(n), lo});
    n = std::move(child);
  }
  damaged(root_, "árbol demasiado profundo");
}

bool CdxTree::insert(std::string_view key, uint32_t recno) {
  Path path = path_to(key, recno);
  auto& leaf = path.back().node;
  size_t i = path.back().idx;
  if (i < leaf->size() && compare_entry(*leaf, i, key, recno) == 0) return false;
  leaf_insert(*leaf, i, key, recno);
  bool appended = i + 1 == leaf->size() && leaf->right == kNoPage;
  settle(path, path.size() - 1, appended);
  collapse_root();  // joins below may have left the root one child
  return true;
}

bool CdxTree::remove(std::string_view key, uint32_t recno) {
  Path path = path_to(key, recno);
  auto& leaf = path.back().node;
  size_t i = path.back().idx;
  if (i >= leaf->size() || compare_entry(*leaf, i, key, recno) != 0) return false;
  leaf_erase(*leaf, i);
  settle(path, path.size() - 1, false);
  collapse_root();
  return true;
}

void CdxTree::update_parent_keys(Path& path, size_t level) {
  for (size_t l = level; l > 0; --l) {
    const auto& child = path[l].node;
    auto& parent = path[l - 1].node;
    size_t i = path[l - 1].idx;
    if (child->size() == 0 || i >= parent->size()) return;
    size_t last = child->size() - 1;
    std::string_view k = child->key(last);
    if (parent->key(i) == k && parent->recnos[i] == child->recnos[last]) return;
    std::memcpy(parent->keys.data() + i * klen_, k.data(), static_cast<size_t>(klen_));
    parent->recnos[i] = child->recnos[last];
    f_.touch(parent);
    if (i + 1 != parent->size()) return;
  }
}

std::vector<std::pair<size_t, size_t>> CdxTree::split_ranges(const Node& n, bool appended) {
  size_t count = n.size();
  std::vector<std::pair<size_t, size_t>> out;
  if (n.leaf()) {
    // Growing at the right edge: keep the left part full, as sequential
    // appends would otherwise leave every leaf half empty.
    if (appended && count >= 2 && leaf_bytes(n, 0, count - 1) <= kLeafSpace) return {{0, count - 1}, {count - 1, count}};
    for (size_t m = 2; m <= count; ++m) {
      out.clear();
      bool ok = true;
      for (size_t k = 0; k < m && ok; ++k) {
        size_t b = k * count / m, e = (k + 1) * count / m;
        ok = leaf_bytes(n, b, e) <= kLeafSpace;
        out.emplace_back(b, e);
      }
      if (ok) return out;
    }
    damaged(n.offset, "clave que no cabe en una hoja");
  }
  size_t cap = static_cast<size_t>(interior_capacity(klen_));
  if (appended && count - 1 <= cap) return {{0, count - 1}, {count - 1, count}};
  size_t m = std::max<size_t>(2, (count + cap - 1) / cap);
  for (size_t k = 0; k < m; ++k) out.emplace_back(k * count / m, (k + 1) * count / m);
  return out;
}

void CdxTree::settle(Path& path, size_t level, bool appended) {
  auto n = path[level].node;
  if (n->size() == 0) {
    if (level == 0) {
      n->attr = kAttrRoot | kAttrLeaf;
      n->children.clear();
      n->left = n->right = kNoPage;
      f_.touch(n);
    } else {
      remove_child(path, level);
    }
    return;
  }
  if (fits(*n)) {
    if (level > 0 && underfull(*n) && merge_with_sibling(path, level)) {
      settle(path, level - 1, false);
      return;
    }
    f_.touch(n);
    update_parent_keys(path, level);
    return;
  }
  auto ranges = split_ranges(*n, appended);
  uint32_t old_right = n->right;
  // Each new part takes its range in one copy; the first range (it starts
  // at 0) stays in the node itself, cut down, keeping the room it has.
  const bool leaf = n->leaf();
  const size_t kl = static_cast<size_t>(klen_);
  std::vector<std::shared_ptr<Node>> parts;
  parts.reserve(ranges.size());
  parts.push_back(n);
  for (size_t k = 1; k < ranges.size(); ++k) {
    auto part = f_.new_node(static_cast<uint16_t>(n->attr & kAttrLeaf), klen_, fill_);
    const auto [b, e] = ranges[k];
    // Room for a quarter more entries (a part holds about half a page);
    // the new last leaf of keys appended in order, which they fill, for
    // what the whole node held.
    if (leaf) reserve_leaf(*part, std::max((e - b) + (e - b) / 4 + 4, appended ? n->size() : 0));
    part->keys.append(n->keys, b * kl, (e - b) * kl);
    part->recnos.assign(n->recnos.begin() + static_cast<ptrdiff_t>(b), n->recnos.begin() + static_cast<ptrdiff_t>(e));
    if (!leaf)
      part->children.assign(n->children.begin() + static_cast<ptrdiff_t>(b),
                            n->children.begin() + static_cast<ptrdiff_t>(e));
    parts.push_back(part);
  }
  n->keys.resize(ranges[0].second * kl);
  n->recnos.resize(ranges[0].second);
  if (!leaf) n->children.resize(ranges[0].second);
  forget_packed_size(*n);
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) parts[k]->left = parts[k - 1]->offset;
    parts[k]->right = k + 1 < parts.size() ? parts[k + 1]->offset : old_right;
    f_.touch(parts[k]);
  }
  if (old_right != kNoPage) f_.set_left_link(old_right, parts.back()->offset, klen_, fill_, leaf);
  auto summarize = [&](Node& into) {
    for (auto& p : parts) {
      into.keys.append(p->key(p->size() - 1));
      into.recnos.push_back(p->recnos.back());
      into.children.push_back(p->offset);
    }
  };
  if (level == 0) {
    n->attr = static_cast<uint16_t>(n->attr & ~kAttrRoot);
    auto root = f_.new_node(kAttrRoot, klen_, fill_);
    summarize(*root);
    set_root(root->offset);
    Path np{{root, 0}};
    settle(np, 0, false);
    return;
  }
  auto& parent = path[level - 1].node;
  size_t pi = path[level - 1].idx;
  // The node keeps its entry (child pi, now with its new last key); the
  // new parts' entries go in after it, straight from the parts.
  std::memcpy(parent->keys.data() + pi * kl, n->key(n->size() - 1).data(), kl);
  parent->recnos[pi] = n->recnos.back();
  for (size_t k = 1; k < parts.size(); ++k) {
    const Node& p = *parts[k];
    const auto at = static_cast<ptrdiff_t>(pi + k);
    parent->keys.insert((pi + k) * kl, p.key(p.size() - 1).data(), kl);
    parent->recnos.insert(parent->recnos.begin() + at, p.recnos.back());
    parent->children.insert(parent->children.begin() + at, p.offset);
  }
  // The hints stay beside their children: the new parts, after the node
  // that keeps its place, start with none.
  if (parent->child_hints.size() + parts.size() - 1 == parent->children.size())
    parent->child_hints.insert(parent->child_hints.begin() + static_cast<ptrdiff_t>(pi) + 1, parts.size() - 1,
                               Node::ChildHint{});
  bool parent_appended = appended && pi + parts.size() == parent->size() && parent->right == kNoPage;
  settle(path, level - 1, parent_appended);
}

bool CdxTree::fits(Node& n) const {
  if (n.leaf()) return leaf_packed_bytes(n) <= kLeafSpace;
  return node_fits(n);
}

bool CdxTree::underfull(Node& n) const {
  if (n.leaf()) return leaf_packed_bytes(n) < kLeafSpace / 3;
  return static_cast<int>(n.size()) < interior_capacity(klen_) / 3;
}

bool CdxTree::merge_with_sibling(Path& path, size_t level) {
  auto n = path[level].node;
  auto parent = path[level - 1].node;
  size_t pi = path[level - 1].idx;
  if (parent->size() < 2 || pi >= parent->size()) return false;
  size_t li = pi + 1 < parent->size() ? pi : pi - 1;  // the pair is (li, li + 1)
  auto left = li == pi ? n : load(parent->children[li]);
  auto right = li == pi ? load(parent->children[li + 1]) : n;
  if (left->right != right->offset || right->left != left->offset || left->leaf() != right->leaf()) return false;
  if (left->leaf()) {
    // Joined, two leaves pack at least this small (only the right one's
    // first key may now share bytes, at most a key's length, with the
    // left one's last; every entry takes the larger record number's
    // width): when even that does not fit, nothing is copied.
    leaf_packed_bytes(*left);
    leaf_packed_bytes(*right);
    const uint32_t max_rec = std::max(left->packed_max_recno, right->packed_max_recno);
    const int least = left->packed_keys + right->packed_keys - klen_ +
                      static_cast<int>(left->size() + right->size()) * leaf_entry_size(klen_, max_rec);
    if (least > kLeafSpace) return false;
  }
  Node merged = *left;
  for (size_t i = 0; i < right->size(); ++i) append_entry(merged, *right, i);
  if (!node_fits(merged)) return false;
  left->keys = std::move(merged.keys);
  left->recnos = std::move(merged.recnos);
  left->children = std::move(merged.children);
  forget_packed_size(*left);
  left->right = right->right;
  if (right->right != kNoPage) {
    auto r2 = load(right->right);
    r2->left = left->offset;
    f_.touch(r2);
  }
  f_.free_page(right->offset);
  f_.touch(left);
  // The pair's parent entries become one: the left child with the joined
  // node's last entry, taken from the node itself. The right child's entry
  // in the parent may not be it yet: the change that left the node
  // underfull (an append at the right edge, a removal of its last entry)
  // has not reached the parent when the join runs.
  const size_t last = left->size() - 1;
  std::memcpy(parent->keys.data() + li * klen_, left->keys.data() + last * klen_, static_cast<size_t>(klen_));
  parent->recnos[li] = left->recnos[last];
  parent->keys.erase((li + 1) * klen_, static_cast<size_t>(klen_));
  parent->recnos.erase(parent->recnos.begin() + static_cast<ptrdiff_t>(li + 1));
  parent->children.erase(parent->children.begin() + static_cast<ptrdiff_t>(li + 1));
  f_.touch(parent);
  path[level].node = left;
  path[level - 1].idx = li;
  return true;
}

void CdxTree::remove_child(Path& path, size_t level) {
  auto n = path[level].node;
  if (n->left != kNoPage) {
    auto l = load(n->left);
    l->right = n->right;
    f_.touch(l);
  }
  if (n->right != kNoPage) {
    auto r = load(n->right);
    r->left = n->left;
    f_.touch(r);
  }
  f_.free_page(n->offset);
  auto& parent = path[level - 1].node;
  size_t pi = path[level - 1].idx;
  parent->keys.erase(pi * klen_, static_cast<size_t>(klen_));
  parent->recnos.erase(parent->recnos.begin() + static_cast<ptrdiff_t>(pi));
  parent->children.erase(parent->children.begin() + static_cast<ptrdiff_t>(pi));
  settle(path, level - 1, false);
}

void CdxTree::collapse_root() {
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    auto r = load(root_);
    if (r->leaf() || r->size() != 1) return;
    auto child = load(r->children[0]);
    child->attr = static_cast<uint16_t>(child->attr | kAttrRoot);
    child->left = child->right = kNoPage;
    f_.touch(child);
    f_.free_page(r->offset);
    set_root(child->offset);
  }
}

uint32_t CdxTree::build(CdxFile& f, int klen, uint8_t fill, const std::vector<Entry>& sorted) {
  // Leaves packed full, then interior levels packed full, bottom up.
  std::vector<Node> level;
  {
    Node cur;
    cur.attr = kAttrLeaf;
    cur.klen = klen;
    cur.fill = fill;
    int stored = 0;
    uint32_t max_rec = 0;
    for (const Entry& e : sorted) {
      std::string_view prev = cur.size() ? cur.key(cur.size() - 1) : std::string_view();
      int add = leaf_key_bytes(prev, e.key, fill);
      uint32_t m = std::max(max_rec, e.recno);
      if (cur.size() && static_cast<int>(cur.size() + 1) * leaf_entry_size(klen, m) + stored + add > kLeafSpace) {
        level.push_back(std::move(cur));
        cur = Node();
        cur.attr = kAttrLeaf;
        cur.klen = klen;
        cur.fill = fill;
        stored = 0;
        max_rec = 0;
        add = leaf_key_bytes({}, e.key, fill);
        m = e.recno;
      }
      cur.keys.append(e.key);
      cur.recnos.push_back(e.recno);
      stored += add;
      max_rec = m;
    }
    if (cur.size() || level.empty()) level.push_back(std::move(cur));
  }
  size_t cap = static_cast<size_t>(interior_capacity(klen));
  for (;;) {
    for (auto& n : level) n.offset = f.new_node(0, klen, fill)->offset;
    for (size_t i = 0; i < level.size(); ++i) {
      level[i].left = i ? level[i - 1].offset : kNoPage;
      level[i].right = i + 1 < level.size() ? level[i + 1].offset : kNoPage;
    }
    if (level.size() == 1) level[0].attr = static_cast<uint16_t>(level[0].attr | kAttrRoot);
    std::vector<Node> up;
    for (size_t i = 0; i < level.size(); ++i) {
      Node& n = level[i];
      if (level.size() > 1) {
        if (i % cap == 0) {
          up.emplace_back();
          up.back().klen = klen;
          up.back().fill = fill;
        }
        up.back().keys.append(n.key(n.size() - 1));
        up.back().recnos.push_back(n.recnos.back());
        up.back().children.push_back(n.offset);
      }
      Page page{};
      encode_node(n, page);
      f.write_page(n.offset, page);
    }
    if (level.size() == 1) return level[0].offset;
    level = std::move(up);
  }
}

void CdxTree::free_tree(CdxFile& f, uint32_t root, int klen, uint8_t fill) {
  std::vector<std::pair<uint32_t, int>> stack{{root, 0}};
  std::unordered_set<uint32_t> seen;
  while (!stack.empty()) {
    auto [off, depth] = stack.back();
    stack.pop_back();
    if (depth > kMaxDepth || !seen.insert(off).second) continue;
    if (off % kPageSize != 0 || off < kHeaderSize || off + kPageSize > f.file_end()) continue;
    Page p = f.read_page(off);
    if (!(node_attr(p) & kAttrLeaf)) {
      Node n;
      try {
        decode_node(p, off, klen, fill, n);
        for (uint32_t c : n.children) stack.emplace_back(c, depth + 1);
      } catch (const DbfError&) {
        // A damaged page is still given back; its children are lost space.
      }
    }
    f.free_page(off);
  }
}

}  // namespace dbf::cdx
