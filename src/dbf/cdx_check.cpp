/*
 * Checks an index file's structure and collects problems and notes into an IndexCheck rather than
 * throwing. For a compound bag, TreeChecker walks the tag directory tree and then each tag tree
 * from its root, adding every page it reaches to one shared set. It checks key order within and
 * across leaves, equal leaf depth, root marks, that each parent entry matches its child's last
 * entry, and the sibling links at each level. check_cdx then walks the free list against that set
 * and counts pages that are neither used nor free. An NTX file is checked only for entry order.
 */
#include "dbf/cdx_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <functional>
#include <set>
#include <unordered_set>

#include "dbf/cdx_bag.h"
#include "dbf/key_codec.h"
#include "dbf/ntx_bag.h"
#include "xbase/file_lock.h"

namespace dbf {

namespace {

using namespace cdx;

// Caps the messages problem() records per check; later ones are dropped. Messages that check_cdx
// and check_ntx push directly are not capped.
constexpr size_t kMaxProblems = 50;

// Formats an offset in uppercase hex for messages, e.g. 1024 becomes "0x400".
std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

// Orders by key bytes and then by record number, the order sort_keys gives a run; returns
// negative, zero or positive.
int compare_entries(std::string_view ka, uint32_t ra, std::string_view kb, uint32_t rb) {
  if (int c = ka.compare(kb)) return c;
  return ra < rb ? -1 : ra > rb ? 1 : 0;
}

// Per-tree state is reset by check(), so one checker serves the directory and every tag; used_
// outlives it, so a page reached from two trees of the bag is reported.
class TreeChecker {
 public:
  TreeChecker(CdxFile& f, std::unordered_set<uint32_t>& used, IndexCheck& out)
      : f_(f), used_(used), out_(out) {}

  // Returns the number of entries in the tree.
  uint64_t check(const std::string& what, uint32_t root, int klen, uint8_t fill, bool unique) {
    what_ = what;
    klen_ = klen;
    fill_ = fill;
    unique_ = unique;
    levels_.clear();
    leaf_depth_ = -1;
    entries_ = 0;
    has_last_ = false;
    try {
      visit(root, 0, true, nullptr, 0);
      check_links();
    } catch (const DbfError& e) {
      problem(e.what());
    }
    return entries_;
  }

 private:
  void problem(const std::string& msg) {
    if (out_.problems.size() < kMaxProblems) out_.problems.push_back(what_ + ": " + msg);
  }

  // Visits the subtree at `off`; `expect_key`/`expect_rec` is the parent's
  // entry for it, which must equal its last entry.
  void visit(uint32_t off, int depth, bool is_root, const std::string* expect_key, uint32_t expect_rec) {
    // Bounds the recursion depth whatever the page links say.
    if (depth > 32) {
      problem("árbol demasiado profundo");
      return;
    }
    // A page must be aligned to kPageSize, lie past the bag header and fit wholly before
    // file_end().
    if (off % kPageSize != 0 || off < kHeaderSize || off + kPageSize > f_.file_end()) {
      problem("página fuera del archivo " + hex(off));
      return;
    }
    // A page reached again, whether through a cycle or from another tree, is reported once and not
    // descended into.
    if (!used_.insert(off).second) {
      problem("página usada dos veces " + hex(off));
      return;
    }
    std::shared_ptr<Node> n;
    try {
      n = f_.node(off, klen_, fill_);
    } catch (const DbfError& e) {
      // A read failure carrying an OS code is rethrown and ends this tree's check; any other error
      // is reported as a fault of this page only.
      if (e.os_code() != 0) throw;
      problem(std::string(e.what()) + " (página " + hex(off) + ")");
      return;
    }
    // levels_ keeps each depth's nodes in depth-first, left-to-right order, which is the sibling
    // order check_links expects.
    if (static_cast<size_t>(depth) >= levels_.size()) levels_.resize(static_cast<size_t>(depth) + 1);
    levels_[static_cast<size_t>(depth)].push_back(n);
    if (n->root() != is_root) problem("marca de raíz errónea en " + hex(off));
    if (!is_root && n->size() == 0) problem("nodo vacío " + hex(off));
    // Only a note: an interior root with one child is legal but wasteful.
    if (is_root && !n->leaf() && n->size() < 2) out_.notes.push_back(what_ + ": raíz interior con un solo hijo");
    // The comparison is strict, so two equal (key, record) pairs in one node count as out of
    // order.
    for (size_t i = 1; i < n->size(); ++i) {
      if (compare_entries(n->key(i - 1), n->recnos[i - 1], n->key(i), n->recnos[i]) >= 0)
        problem("claves fuera de orden en " + hex(off));
    }
    if (n->leaf()) {
      if (leaf_depth_ < 0) leaf_depth_ = depth;
      if (leaf_depth_ != depth) problem("hojas a distinta profundidad");
      for (size_t i = 0; i < n->size(); ++i) {
        std::string_view k = n->key(i);
        // last_key_ carries across leaves because leaves are reached left to right, so this also
        // checks order between neighbouring leaves.
        if (has_last_) {
          int c = compare_entries(last_key_, last_rec_, k, n->recnos[i]);
          if (c >= 0) problem("claves fuera de orden entre hojas en " + hex(off));
          // In a unique tag, equal key bytes are reported even when the record numbers differ.
          if (unique_ && last_key_ == k) problem("clave repetida en etiqueta única");
        }
        last_key_.assign(k);
        last_rec_ = n->recnos[i];
        has_last_ = true;
        ++entries_;
      }
    } else {
      for (size_t i = 0; i < n->size(); ++i) {
        std::string k(n->key(i));
        visit(n->children[i], depth + 1, false, &k, n->recnos[i]);
      }
    }
    // An interior entry must equal the highest entry of its subtree, i.e. the child's last key and
    // record.
    if (expect_key && n->size() > 0) {
      size_t last = n->size() - 1;
      if (n->key(last) != *expect_key || n->recnos[last] != expect_rec)
        problem("la clave del nodo padre no es la última de " + hex(off));
    }
  }

  // Each node's left and right links must name its neighbours at the same depth, with kNoPage at
  // both ends of the level.
  void check_links() {
    for (size_t d = 0; d < levels_.size(); ++d) {
      auto& level = levels_[d];
      for (size_t i = 0; i < level.size(); ++i) {
        uint32_t want_left = i ? level[i - 1]->offset : kNoPage;
        uint32_t want_right = i + 1 < level.size() ? level[i + 1]->offset : kNoPage;
        if (level[i]->left != want_left || level[i]->right != want_right)
          problem("enlaces entre hermanos erróneos en " + hex(level[i]->offset));
      }
    }
  }

  CdxFile& f_;
  std::unordered_set<uint32_t>& used_;
  IndexCheck& out_;
  std::string what_;
  int klen_ = 0;
  uint8_t fill_ = ' ';
  bool unique_ = false;
  std::vector<std::vector<std::shared_ptr<Node>>> levels_;
  int leaf_depth_ = -1;
  uint64_t entries_ = 0;
  std::string last_key_;
  uint32_t last_rec_ = 0;
  bool has_last_ = false;
};

void check_cdx(const std::string& path, IndexCheck& out) {
  CdxBag bag(path, true, false);
  CdxFile& f = bag.file();
  FileLock lk(f, false);
  bag.sync_tags();
  std::unordered_set<uint32_t> used;
  TreeChecker tc(f, used, out);
  // The tag directory is itself a tree, with keys of kTagNameLength bytes, space fill and no
  // repeated names.
  tc.check("directorio", f.bag_header().root, kTagNameLength, ' ', true);
  for (auto& t : bag.tags()) {
    uint32_t h = t->header_offset();
    // A tag header takes two pages; marking both as used keeps them out of the unreferenced count
    // and off an acceptable free list.
    used.insert(h);
    used.insert(h + kPageSize);
    const Header& hdr = t->header();
    if (hdr.descending != t->info().descending || t->info().key_length != hdr.key_length)
      out.problems.push_back("etiqueta " + t->info().name + ": cabecera incoherente");
    // Pages newly added to the set during this tag's check are the pages its tree uses.
    size_t before = used.size();
    out.tag_counts[t->info().name] =
        tc.check("etiqueta " + t->info().name, hdr.root, hdr.key_length, t->fill(), t->info().unique);
    out.tag_pages[t->info().name] = used.size() - before;
  }
  // The free list: inside the file, no cycle, no page a tree uses.
  uint32_t p = f.bag_header().free_head;
  std::unordered_set<uint32_t> free_pages;
  // The list ends at 0 or kNoPage; any fault stops the walk, since the links after it cannot be
  // trusted.
  while (p != 0 && p != kNoPage) {
    if (p % kPageSize != 0 || p < kHeaderSize || p + kPageSize > f.file_end()) {
      out.problems.push_back("lista de páginas libres: página fuera del archivo " + hex(p));
      break;
    }
    if (used.count(p)) {
      out.problems.push_back("lista de páginas libres: página en uso " + hex(p));
      break;
    }
    if (!free_pages.insert(p).second) {
      out.problems.push_back("lista de páginas libres con ciclo en " + hex(p));
      break;
    }
    Page page = f.read_page(p);
    // The next free page's offset is stored little-endian in the page's first four bytes.
    p = static_cast<uint32_t>(page[0] | (page[1] << 8) | (page[2] << 16) | (static_cast<uint32_t>(page[3]) << 24));
  }
  uint64_t unreferenced = 0;
  // Pages that no tree, header or free-list entry claims are only a note, not a problem.
  for (uint32_t off = kHeaderSize; off + kPageSize <= f.file_end(); off += kPageSize) {
    if (!used.count(off) && !free_pages.count(off)) ++unreferenced;
  }
  if (unreferenced) out.notes.push_back(std::to_string(unreferenced) + " páginas sin referencia");
}

void check_ntx(const std::string& path, IndexCheck& out) {
  ntx::NtxBag bag(path);
  const auto& v = bag.entries();
  // Stops at the first entry out of order, giving its position.
  for (size_t i = 1; i < v.size(); ++i) {
    if (compare_entries(v[i - 1].key, v[i - 1].recno, v[i].key, v[i].recno) >= 0) {
      out.problems.push_back("claves fuera de orden en la posición " + std::to_string(i));
      break;
    }
  }
  out.tag_counts[bag.info().name] = v.size();
}

}  // namespace

namespace {

// A read hold of a bag's lock byte through a descriptor of its own, taken
// within a bounded wait: while it stands no writer can take the bag, so
// the check's own (waiting) lock is had at once.
class BoundedBagLock {
 public:
  // Polls a one-byte read lock on a separate descriptor every 20 ms until the deadline, then
  // throws.
  BoundedBagLock(const std::string& path, int wait_ms) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // With no descriptor no lock is held; check_cdx then fails to open the file and reports it.
    if (fd_ < 0) return;  // the check reports a missing file itself
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    while (!xb::try_lock_range(fd_, kBagLockOffset, 1, false)) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::close(fd_);
        fd_ = -1;
        throw DbfError("El índice " + path + " está en uso por otro proceso que lo tiene abierto en exclusiva; "
                       "vuelva a revisarlo cuando lo cierre");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~BoundedBagLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  BoundedBagLock(const BoundedBagLock&) = delete;
  BoundedBagLock& operator=(const BoundedBagLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

// Any name ending in ".ntx", in any case (e.g. "A.NTX"), is checked as NTX; anything else as a
// compound bag. A DbfError becomes a problem, so a result is always returned.
IndexCheck check_index_file(const std::string& path, int lock_wait_ms) {
  IndexCheck out;
  try {
    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".ntx") == 0) {
      check_ntx(path, out);
    } else {
      // The read hold lasts through check_cdx and is released when this scope ends.
      BoundedBagLock held(path, lock_wait_ms);
      check_cdx(path, out);
    }
  } catch (const DbfError& e) {
    out.problems.push_back(e.what());
  }
  return out;
}

// The expected entries are fitted to the tag's key length and fill, sorted, and deduplicated. For
// a unique tag, entries with the same key collapse to the lowest record number; otherwise only
// identical pairs collapse. A descending tag gets the list reversed. At most one message is
// returned.
std::vector<std::string> compare_tag_contents(Tag& tag, std::vector<Entry> expected) {
  const TagInfo& info = tag.info();
  uint8_t fill = key_fill_byte(info.key_type);
  for (Entry& e : expected) e.key = fit_key(e.key, info.key_length, fill);
  std::sort(expected.begin(), expected.end(),
            [](const Entry& a, const Entry& b) { return compare_entries(a.key, a.recno, b.key, b.recno) < 0; });
  auto same = [&](const Entry& a, const Entry& b) { return a.key == b.key && (info.unique || a.recno == b.recno); };
  expected.erase(std::unique(expected.begin(), expected.end(), same), expected.end());
  if (info.descending) std::reverse(expected.begin(), expected.end());

  std::vector<std::string> out;
  size_t i = 0;
  // i counts the tag entries matched so far and is the index into the expected list.
  for (auto e = tag.first(); e; e = tag.after(*e), ++i) {
    if (i >= expected.size()) {
      out.push_back("sobra la entrada " + std::to_string(e->recno) + " '" + e->key + "'");
      break;
    }
    if (e->key != expected[i].key || e->recno != expected[i].recno) {
      out.push_back("posición " + std::to_string(i + 1) + ": " + std::to_string(e->recno) + " '" + e->key +
                    "' en lugar de " + std::to_string(expected[i].recno) + " '" + expected[i].key + "'");
      break;
    }
  }
  if (out.empty() && i < expected.size())
    out.push_back("faltan " + std::to_string(expected.size() - i) + " entradas desde " +
                  std::to_string(expected[i].recno) + " '" + expected[i].key + "'");
  // Once every entry matches, the tag's own count must also equal the expected number.
  if (out.empty() && tag.count("", "") != expected.size()) out.push_back("la cuenta de claves no coincide");
  return out;
}

}  // namespace dbf
