// Stand-in index bag, compiled only while the index-format sources are not
// in the tree (see ../CMakeLists.txt): tags kept in memory per path for the
// life of the process, enough to exercise the work areas' order logic.
#include <algorithm>
#include <map>
#include <set>

#include "dbf/index_bag.h"
#include "xbase/memvars.h"

namespace dbf {

namespace {

// Ties on the key fall back to the record number, so equal keys from different records both fit in
// the set. remove() must match key and record number exactly.
struct Less {
  bool operator()(const Entry& a, const Entry& b) const {
    int c = a.key.compare(b.key);
    return c != 0 ? c < 0 : a.recno < b.recno;
  }
};

// A descending tag keeps the same ascending set and walks it from the other end, so each
// navigation method picks a direction with asc().
class MemTag : public Tag {
 public:
  explicit MemTag(TagInfo i) : info_(std::move(i)) {}
  const TagInfo& info() const override { return info_; }
  std::optional<Entry> first() override { return asc() ? at(set_.begin()) : rat(set_.rbegin()); }
  std::optional<Entry> last() override { return asc() ? rat(set_.rbegin()) : at(set_.begin()); }
  // `e` need not be in the set. upper_bound gives the next strictly greater entry, and down()
  // gives the greatest entry strictly below `e`.
  std::optional<Entry> after(const Entry& e) override { return asc() ? up(e) : down(e); }
  std::optional<Entry> before(const Entry& e) override { return asc() ? down(e) : up(e); }
  std::optional<Entry> seek(std::string_view p) override {
    // The probe has record number 0 and compares whole keys, so this finds the first entry whose
    // key is at or above the prefix. With keys "AA", "AB", "AC" and prefix "AB", it lands on "AB".
    if (asc()) return at(set_.lower_bound(Entry{std::string(p), 0}));
    // Descending: the scan starts from the largest entry and returns the first one whose prefix is
    // at or below `p`.
    for (auto it = set_.rbegin(); it != set_.rend(); ++it)
      if (pre(it->key, p) <= 0) return *it;
    return std::nullopt;
  }
  std::optional<Entry> seek_last(std::string_view p) override {
    // Prefix comparison rises with the sorted keys, so the scan can stop at the first key past
    // `p`, keeping the last one at or below it.
    if (asc()) {
      std::optional<Entry> best;
      for (auto& e : set_) {
        if (pre(e.key, p) <= 0) best = e; else break;
      }
      return best;
    }
    // In descending order, the last entry at or above the prefix is the smallest such entry, so it
    // is the first found walking up.
    for (auto& e : set_)
      if (pre(e.key, p) >= 0) return e;
    return std::nullopt;
  }
  void insert(const Entry& e) override {
    // In a unique tag a second entry with an existing key is silently dropped, found by a linear
    // scan; the entry already there is kept.
    if (info_.unique)
      for (auto& x : set_)
        if (x.key == e.key) return;
    set_.insert(e);
  }
  void remove(const Entry& e) override { set_.erase(e); }
  // Every entry is visited. An empty bound is open, and bounds compare by prefix: with lo "B" and
  // hi "C", "BA" and "CZ" count but "D" does not.
  uint32_t count(std::string_view lo, std::string_view hi) override {
    uint32_t n = 0;
    for (auto& e : set_) n += in(e, lo, hi);
    return n;
  }
  // Returns the 1-based position of `e` among the in-range entries in tag order, or 0 when `e` is
  // absent or outside the bounds.
  uint32_t position(const Entry& e, std::string_view lo, std::string_view hi) override {
    uint32_t n = 0;
    auto visit = [&](const Entry& x) {
      if (!in(x, lo, hi)) return false;
      ++n;
      return x.key == e.key && x.recno == e.recno;
    };
    if (asc()) {
      for (auto& x : set_)
        if (visit(x)) return n;
    } else {
      for (auto it = set_.rbegin(); it != set_.rend(); ++it)
        if (visit(*it)) return n;
    }
    return 0;
  }
  std::set<Entry, Less> set_;

 private:
  bool asc() const { return !info_.descending; }
  static int pre(const std::string& k, std::string_view p) { return k.compare(0, p.size(), p); }
  static bool in(const Entry& e, std::string_view lo, std::string_view hi) {
    return (lo.empty() || pre(e.key, lo) >= 0) && (hi.empty() || pre(e.key, hi) <= 0);
  }
  std::optional<Entry> at(std::set<Entry, Less>::iterator it) {
    return it == set_.end() ? std::nullopt : std::optional<Entry>(*it);
  }
  std::optional<Entry> rat(std::set<Entry, Less>::reverse_iterator it) {
    return it == set_.rend() ? std::nullopt : std::optional<Entry>(*it);
  }
  std::optional<Entry> up(const Entry& e) { return at(set_.upper_bound(e)); }
  std::optional<Entry> down(const Entry& e) {
    auto it = set_.lower_bound(e);
    if (it == set_.begin()) return std::nullopt;
    return *--it;
  }
  TagInfo info_;
};

struct Store {
  std::vector<std::unique_ptr<MemTag>> tags;
};

// The function-local static lives for the process and is keyed by the path string exactly as
// given, so two spellings of one file are two separate stores.
std::map<std::string, std::shared_ptr<Store>>& stores() {
  static std::map<std::string, std::shared_ptr<Store>> m;
  return m;
}

class MemBag : public IndexBag {
 public:
  // Bags opened on the same path share one Store, so tags created through one bag are seen by the
  // other.
  MemBag(std::string p, std::shared_ptr<Store> s) : path_(std::move(p)), store_(std::move(s)) {}
  const std::string& path() const override { return path_; }
  int tag_count() override { return static_cast<int>(store_->tags.size()); }
  Tag* tag(int i) override { return i >= 0 && i < tag_count() ? store_->tags[static_cast<size_t>(i)].get() : nullptr; }
  Tag* tag(std::string_view name) override {
    std::string n = xb::upper_name(name);
    for (auto& t : store_->tags)
      if (t->info().name == n) return t.get();
    return nullptr;
  }
  // A tag of the same name is removed first. The entries go through insert(), so a unique tag
  // keeps the first entry of each key in the order of `sorted`.
  Tag* create_tag(const TagInfo& info, const std::vector<Entry>& sorted) override {
    remove_tag(info.name);
    auto t = std::make_unique<MemTag>(info);
    for (auto& e : sorted) t->insert(e);
    store_->tags.push_back(std::move(t));
    return store_->tags.back().get();
  }
  void remove_tag(std::string_view name) override {
    std::string n = xb::upper_name(name);
    auto& v = store_->tags;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& t) { return t->info().name == n; }), v.end());
  }
  // The tags live only in memory, so there is nothing to write.
  void flush() override {}
 private:
  std::string path_;
  std::shared_ptr<Store> store_;
};

}  // namespace

// read_only is ignored. An existing store is reused even when `create` is set, keeping its tags; a
// missing one throws unless `create` is set.
std::unique_ptr<IndexBag> open_index_bag(const std::string& path, bool /*read_only*/, bool create) {
  auto it = stores().find(path);
  if (it == stores().end()) {
    if (!create) throw DbfError("No se puede abrir el índice " + path);
    it = stores().emplace(path, std::make_shared<Store>()).first;
  }
  return std::make_unique<MemBag>(path, it->second);
}

}  // namespace dbf
