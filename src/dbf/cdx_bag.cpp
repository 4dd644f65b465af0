#include "dbf/cdx_bag.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dbf/key_codec.h"

namespace dbf::cdx {

namespace {

bool numeric_first_byte(uint8_t b) { return b == 0x80 || (b >= 0xB0 && b <= 0xCF) || (b >= 0x30 && b <= 0x4F); }

// Tells text from numbers for a tag whose header does not say (8-byte keys
// only): numbers and dates hold zero or control bytes that text keys,
// padded with blanks, do not.
char guess_key_type(CdxFile& f, const Header& h) {
  if (h.key_length != 8) return 'C';
  Page page = f.read_page(h.root);
  Node n;
  decode_node(page, h.root, 8, ' ', n, false);
  bool numeric = false;
  for (char c : n.keys) numeric |= static_cast<uint8_t>(c) < 0x20;
  if (!numeric && n.leaf() && n.size() > 0) {
    bool all = true, strong = false;
    for (size_t i = 0; i < n.size(); ++i) {
      auto b = static_cast<uint8_t>(n.key(i)[0]);
      all &= numeric_first_byte(b);
      strong |= b == 0x80 || (b >= 0xB0 && b <= 0xCF);
    }
    numeric = all && strong;
  }
  if (!numeric) return 'C';
  decode_node(page, h.root, 8, 0, n, false);
  bool dates = n.size() > 0, any = false;
  for (size_t i = 0; i < n.size(); ++i) {
    double v = decode_double_key(n.key(i));
    if (v == 0) continue;
    any = true;
    dates &= v == std::floor(v) && v >= 1721426 && v <= 5373484;
  }
  return dates && any ? 'D' : 'N';
}

std::string trim_name(std::string_view key) {
  size_t n = key.size();
  while (n > 0 && (key[n - 1] == ' ' || key[n - 1] == '\0')) --n;
  return std::string(key.substr(0, n));
}

std::string page_name(uint32_t offset) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", offset);
  return buf;
}

bool entry_less(const Entry& a, const Entry& b) {
  if (int c = a.key.compare(b.key)) return c < 0;
  return a.recno < b.recno;
}

}  // namespace

std::string normalize_tag_name(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ' ') continue;
    auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '_') throw DbfError("Nombre de etiqueta inválido: " + std::string(name));
    out += static_cast<char>(std::toupper(u));
  }
  if (out.empty()) throw DbfError("Nombre de etiqueta vacío");
  if (out.size() > static_cast<size_t>(kTagNameLength)) out.resize(kTagNameLength);
  return out;
}

// ---- CdxTag ----

void CdxTag::load(const Header& h, const std::string& name, char key_type) {
  hdr_ = h;
  info_.name = name;
  info_.key_expr = h.key_expr;
  info_.for_expr = h.for_expr;
  info_.key_length = h.key_length;
  info_.unique = h.options & kOptUnique;
  info_.descending = h.descending;
  info_.key_type = key_type;
  fill_ = key_fill_byte(info_.key_type);
}

CdxTree CdxTag::live_tree() {
  bag_.sync_tags();
  if (gone_) throw DbfError("La etiqueta " + info_.name + " ya no existe en " + bag_.path());
  return tree();
}

std::pair<CdxTree::Cursor, CdxTree::Cursor> CdxTag::scope_range(CdxTree& t, std::string_view lo, std::string_view hi) {
  return {lo.empty() ? t.begin() : t.first_prefix_not_less(lo), hi.empty() ? t.end() : t.first_prefix_greater(hi)};
}

CdxTree CdxTag::tree() {
  return CdxTree(
      bag_.file(), hdr_.root, hdr_.key_length, fill_,
      [this](uint32_t r) {
        hdr_.root = r;
        Page p = bag_.file().read_page(header_off_);
        store_header_links(hdr_, p.data());
        bag_.file().write_page(header_off_, p);
      },
      &info_.name);
}

std::string CdxTag::fit(std::string_view key) const { return fit_key(key, hdr_.key_length, fill_); }

void CdxTag::name_damage(const DbfError& e) const {
  // "Índice dañado: <bag>, página …" (a page the bag cannot give as a
  // node) becomes this tag's.
  const std::string what = e.what(), bag = "Índice dañado: " + bag_.path() + ", página ";
  if (e.os_code() != 0 || what.rfind(bag, 0) != 0) throw;
  throw DbfError("Índice dañado: la etiqueta " + info_.name + " de " + what.substr(std::string("Índice dañado: ").size()) +
                 "; reindexe la tabla");
}

template <class Fn>
auto CdxTag::named(Fn&& fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (const BagNeedsRebuild&) {
    throw;
  } catch (const DbfError& e) {
    name_damage(e);
  }
}

std::optional<Entry> CdxTag::navigate(Nav how, std::string_view key, uint32_t recno) {
  return named([&] { return bag_.file().read([&] { return walk(how, key, recno); }); });
}

std::optional<Entry> CdxTag::walk(Nav how, std::string_view key, uint32_t recno) {
  CdxTree t = live_tree();
  const bool desc = hdr_.descending;
  std::string fitted;
  std::string_view k = key;
  if ((how == Nav::After || how == Nav::Before) && static_cast<int>(k.size()) != hdr_.key_length) {
    fitted = fit(key);
    k = fitted;
  }
  CdxTree::Cursor c;
  // Tag order is stored order, or stored order reversed for DESCENDING.
  auto first_after = [&] { return t.first_greater(k, recno); };
  auto last_before = [&] {
    auto c2 = t.first_not_less(k, recno);
    t.prev(c2);
    return c2;
  };
  auto first_ge = [&] { return t.first_prefix_not_less(key); };
  auto last_le = [&] {
    auto c2 = t.first_prefix_greater(key);
    t.prev(c2);
    return c2;
  };
  const bool forward_in_file = (how == Nav::After) != desc;
  switch (how) {
    case Nav::First:
      c = desc ? t.end() : t.begin();
      if (desc) t.prev(c);
      break;
    case Nav::Last:
      c = desc ? t.begin() : t.end();
      if (!desc) t.prev(c);
      break;
    case Nav::After:
    case Nav::Before: {
      // A step from where the last walk ended, within the leaf it holds,
      // needs no descent; one that leaves the leaf, or meets a key out of
      // order, descends as any other step.
      bool stepped = false;
      if (at_last(k, recno)) {
        c = last_;
        if (forward_in_file && c.idx + 1 < c.leaf->size()) {
          ++c.idx;
          stepped = true;
        } else if (!forward_in_file && c.idx > 0) {
          --c.idx;
          stepped = true;
        }
        if (stepped) {
          // Neighbours in one leaf: the step moves strictly along the
          // order, or the leaf is damaged (its entries out of order).
          int cmp = c.leaf->key(c.idx).compare(k);
          if (!(forward_in_file ? cmp > 0 || (cmp == 0 && c.leaf->recnos[c.idx] > recno)
                                : cmp < 0 || (cmp == 0 && c.leaf->recnos[c.idx] < recno)))
            throw DbfError("Índice dañado: la etiqueta " + info_.name + " de " + bag_.path() + ", página " +
                           page_name(c.leaf->offset) + ": claves fuera de orden en la hoja; reindexe la tabla");
        }
      }
      if (!stepped) c = forward_in_file ? first_after() : last_before();
      break;
    }
    case Nav::Seek:
      c = desc ? last_le() : first_ge();
      break;
    case Nav::SeekLast:
      c = desc ? first_ge() : last_le();
      break;
  }
  std::optional<Entry> out = t.at(c);
  if (out && (how == Nav::After || how == Nav::Before)) {
    // A step must move strictly along the stored order; a damaged page that
    // breaks the order would otherwise send a walk round in a circle.
    int cmp = std::string_view(out->key).compare(k);
    bool after_from = cmp > 0 || (cmp == 0 && out->recno > recno);
    bool before_from = cmp < 0 || (cmp == 0 && out->recno < recno);
    if (!(forward_in_file ? after_from : before_from))
      throw DbfError("Índice dañado: la etiqueta " + info_.name + " de " + bag_.path() +
                     " está fuera de orden; reindexe la tabla");
  }
  last_ = c;
  last_version_ = bag_.file().content_version();
  return out;
}

bool CdxTag::at_last(std::string_view key, uint32_t recno) const {
  if (last_.end() || last_version_ != bag_.file().content_version()) return false;
  const Node& leaf = *last_.leaf;
  return last_.idx < leaf.size() && leaf.recnos[last_.idx] == recno && leaf.key(last_.idx) == key;
}

std::optional<Entry> CdxTag::first() { return navigate(Nav::First, {}, 0); }
std::optional<Entry> CdxTag::last() { return navigate(Nav::Last, {}, 0); }
std::optional<Entry> CdxTag::after(const Entry& e) { return navigate(Nav::After, e.key, e.recno); }
std::optional<Entry> CdxTag::before(const Entry& e) { return navigate(Nav::Before, e.key, e.recno); }
std::optional<Entry> CdxTag::seek(std::string_view prefix) { return navigate(Nav::Seek, prefix, 0); }
std::optional<Entry> CdxTag::seek_last(std::string_view prefix) { return navigate(Nav::SeekLast, prefix, 0); }

void CdxTag::insert(const Entry& e) {
  named([&] {
    FileLock lk(bag_.file(), true);
    CdxTree t = live_tree();
    std::string key = fit(e.key);
    auto found = info_.unique ? t.at(t.first_not_less(key, 0)) : std::nullopt;
    if (!found || found->key != key) t.insert(key, e.recno);
    lk.commit();
  });
}

void CdxTag::remove(const Entry& e) {
  named([&] {
    FileLock lk(bag_.file(), true);
    CdxTree t = live_tree();
    t.remove(fit(e.key), e.recno);
    lk.commit();
  });
}

uint32_t CdxTag::count(std::string_view lo, std::string_view hi) {
  return named([&] { return bag_.file().read([&] { return count_in(lo, hi); }); });
}

uint32_t CdxTag::count_in(std::string_view lo, std::string_view hi) {
  CdxTree t = live_tree();
  auto [from, to] = scope_range(t, lo, hi);
  if (from.end()) return 0;
  if (!to.end()) {
    auto a = t.at(from), b = t.at(to);
    if (!entry_less(*a, *b)) return 0;
  }
  return static_cast<uint32_t>(t.distance(from, to));
}

uint32_t CdxTag::position(const Entry& e, std::string_view lo, std::string_view hi) {
  return named([&] { return bag_.file().read([&] { return position_in(e, lo, hi); }); });
}

uint32_t CdxTag::position_in(const Entry& e, std::string_view lo, std::string_view hi) {
  CdxTree t = live_tree();
  std::string key = fit(e.key);
  if (!lo.empty() && compare_prefix(key, lo, fill_) < 0) return 0;
  if (!hi.empty() && compare_prefix(key, hi, fill_) > 0) return 0;
  auto at = t.first_not_less(key, e.recno);
  auto found = t.at(at);
  if (!found || found->key != key || found->recno != e.recno) return 0;
  if (hdr_.descending) {
    auto to = hi.empty() ? t.end() : t.first_prefix_greater(hi);
    return static_cast<uint32_t>(t.distance(at, to));
  }
  auto from = lo.empty() ? t.begin() : t.first_prefix_not_less(lo);
  return static_cast<uint32_t>(t.distance(from, at) + 1);
}

std::optional<Entry> CdxTag::nth(std::string_view lo, std::string_view hi, uint32_t n) {
  return named([&] { return bag_.file().read([&] { return nth_in(lo, hi, n); }); });
}

std::optional<Entry> CdxTag::nth_in(std::string_view lo, std::string_view hi, uint32_t n) {
  CdxTree t = live_tree();
  auto [from, to] = scope_range(t, lo, hi);
  const uint64_t total = t.distance(from, to);
  if (n < 1 || n > total) return std::nullopt;
  // Stored order is ascending; a DESCENDING tag counts from the high end.
  return t.at(t.advance(from, hdr_.descending ? total - n : n - 1));
}

bool CdxTag::holds(const Entry& e) {
  return named([&] {
    return bag_.file().read([&] {
      CdxTree t = live_tree();
      const std::string key = fit(e.key);
      const std::optional<Entry> at = t.at(t.first_not_less(key, e.recno));
      return at && at->key == key && at->recno == e.recno;
    });
  });
}

void CdxTag::set_key_type(char key_type) {
  if (key_type != 'C' && key_type != 'N' && key_type != 'D') return;
  if (key_type == info_.key_type) return;
  forced_type_ = key_type;
  info_.key_type = key_type;
  fill_ = key_fill_byte(key_type);
  bag_.file().forget_cache();
}

// ---- CdxBag ----

CdxBag::CdxBag(const std::string& path, bool read_only, bool create) : file_(path, read_only, create) {
  FileLock lk(file_, false);
  sync_tags();
}

CdxTree CdxBag::directory() {
  return CdxTree(file_, file_.bag_header().root, kTagNameLength, ' ',
                 [this](uint32_t r) { file_.set_bag_root(r); });
}

void CdxBag::sync_tags() {
  if (!reload_ && seen_generation_ == file_.generation()) return;
  // Every header is read and parsed before a tag object is touched: a
  // damaged one, or one read outside the lock while another process
  // rewrites it, throws with the tags as they were, and the Tag pointers
  // callers hold stay good.
  struct Found {
    std::string name;
    uint32_t off;
    std::unique_ptr<CdxTag>* same = nullptr;  // the object that already stands for it
    Header header;
    char key_type = 0;
  };
  std::vector<Found> found;
  CdxTree dir = directory();
  for (auto c = dir.begin(); !c.end(); dir.next(c)) {
    auto e = dir.at(c);
    uint32_t off = e->recno;
    if (off % kPageSize != 0 || off < kHeaderSize || off + kHeaderSize > file_.file_end())
      throw DbfError("Índice dañado: cabecera de etiqueta fuera del archivo en " + path());
    found.push_back({trim_name(e->key), off, nullptr, {}, 0});
    if (found.size() > 100000) throw DbfError("Índice dañado: directorio de etiquetas en " + path());
  }
  std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.off < b.off; });
  for (Found& f : found) {
    // The same tag keeps its object, even one given up by a write that was
    // then dropped.
    for (auto* list : {&tags_, &retired_})
      for (auto& old : *list)
        if (!f.same && old && old->header_off_ == f.off && old->info_.name == f.name &&
            std::none_of(found.begin(), found.end(), [&](const Found& o) { return o.same == &old; }))
          f.same = &old;
    std::array<uint8_t, kHeaderSize> raw{};
    Page a = file_.read_page(f.off), b = file_.read_page(f.off + kPageSize);
    std::memcpy(raw.data(), a.data(), kPageSize);
    std::memcpy(raw.data() + kPageSize, b.data(), kPageSize);
    f.header = parse_header(raw.data(), "etiqueta " + f.name);
    const char forced = f.same ? (*f.same)->forced_type_ : 0;
    f.key_type = forced ? forced : f.header.key_type ? f.header.key_type : guess_key_type(file_, f.header);
  }
  // New objects are made before any old one moves.
  std::vector<std::unique_ptr<CdxTag>> next;
  next.reserve(found.size());
  for (const Found& f : found) next.push_back(f.same ? nullptr : std::make_unique<CdxTag>(*this, f.off));
  for (size_t i = 0; i < found.size(); ++i) {
    auto& t = next[i];
    if (found[i].same) t = std::move(*found[i].same);
    t->load(found[i].header, found[i].name, found[i].key_type);
    t->gone_ = false;
  }
  for (auto& old : tags_) {
    if (old) {
      old->gone_ = true;
      retired_.push_back(std::move(old));
    }
  }
  std::erase(retired_, nullptr);
  tags_ = std::move(next);
  seen_generation_ = file_.generation();
  reload_ = false;
}

int CdxBag::tag_count() {
  FileLock lk(file_, false);
  sync_tags();
  return static_cast<int>(tags_.size());
}

Tag* CdxBag::tag(int index) {
  FileLock lk(file_, false);
  sync_tags();
  if (index < 0 || index >= static_cast<int>(tags_.size())) return nullptr;
  return tags_[static_cast<size_t>(index)].get();
}

CdxTag* CdxBag::find(std::string_view name) {
  std::string n;
  for (char c : name) {
    if (c != ' ') n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  for (auto& t : tags_) {
    if (t->info_.name == n) return t.get();
  }
  return nullptr;
}

Tag* CdxBag::tag(std::string_view name) {
  FileLock lk(file_, false);
  sync_tags();
  return find(name);
}

Tag* CdxBag::create_tag(const TagInfo& info, const std::vector<Entry>& sorted_entries) {
  std::string name = normalize_tag_name(info.name);
  char type = info.key_type == 'N' || info.key_type == 'D' ? info.key_type : 'C';
  int klen = type == 'C' ? info.key_length : 8;
  if (klen < 1 || klen > kMaxKeyLength)
    throw DbfError("Longitud de clave inválida para la etiqueta " + name + " (1 a 240)");
  if (info.key_expr.size() + info.for_expr.size() + 2 > 512)
    throw DbfError("Expresión demasiado larga para la etiqueta " + name);
  uint8_t fill = key_fill_byte(type);

  std::vector<Entry> entries;
  entries.reserve(sorted_entries.size());
  for (const Entry& e : sorted_entries) entries.push_back({fit_key(e.key, klen, fill), e.recno});
  if (!std::is_sorted(entries.begin(), entries.end(), entry_less)) std::sort(entries.begin(), entries.end(), entry_less);
  auto dup = [&](const Entry& a, const Entry& b) { return info.unique ? a.key == b.key : a.key == b.key && a.recno == b.recno; };
  entries.erase(std::unique(entries.begin(), entries.end(), dup), entries.end());

  FileLock lk(file_, true);
  sync_tags();
  uint32_t header_off;
  if (CdxTag* old = find(name)) {
    header_off = old->header_off_;
    CdxTree::free_tree(file_, old->hdr_.root, old->hdr_.key_length, old->fill_);
    old->forced_type_ = 0;
  } else {
    header_off = file_.alloc_header();
    CdxTree dir = directory();
    dir.insert(fit_key(name, kTagNameLength, ' '), header_off);
  }
  Header h;
  h.root = CdxTree::build(file_, klen, fill, entries);
  h.key_length = klen;
  h.options = static_cast<uint8_t>(kOptCompact | kOptCompound | (info.unique ? kOptUnique : 0) |
                                   (info.for_expr.empty() ? 0 : kOptFor));
  h.descending = info.descending;
  h.key_expr = info.key_expr;
  h.for_expr = info.for_expr;
  h.key_type = type;
  std::array<uint8_t, kHeaderSize> raw{};
  store_header(h, raw.data());
  Page a{}, b{};
  std::memcpy(a.data(), raw.data(), kPageSize);
  std::memcpy(b.data(), raw.data() + kPageSize, kPageSize);
  file_.write_page(header_off, a);
  file_.write_page(header_off + kPageSize, b);
  lk.commit();
  reload_ = true;
  sync_tags();
  return find(name);
}

void CdxBag::remove_tag(std::string_view name) {
  FileLock lk(file_, true);
  sync_tags();
  CdxTag* t = find(name);
  if (!t) {
    lk.commit();
    return;
  }
  CdxTree::free_tree(file_, t->hdr_.root, t->hdr_.key_length, t->fill_);
  directory().remove(fit_key(t->info_.name, kTagNameLength, ' '), t->header_off_);
  file_.free_page(t->header_off_);
  file_.free_page(t->header_off_ + kPageSize);
  lk.commit();
  reload_ = true;
  sync_tags();
}

uint64_t CdxBag::change_stamp() {
  // Changes held back in memory (or dropped) move no counter in the file.
  return file_.read([&] {
    return static_cast<uint64_t>(file_.bag_header().counter) | ((file_.commits() + file_.generation()) << 32);
  });
}

namespace {
class CdxHold final : public BagHold {
 public:
  CdxHold(CdxBag& bag, bool write) : lk_(bag.file(), write) { bag.sync_tags(); }
  void commit() override { lk_.commit(); }

 private:
  FileLock lk_;
};
}  // namespace

std::unique_ptr<BagHold> CdxBag::hold(bool write) { return std::make_unique<CdxHold>(*this, write); }

void CdxBag::flush() {
  // Every commit has written its pages (an exclusive open's held-back ones
  // go now); the sync needs no lock, so other terminals do not wait for
  // the disk.
  file_.write_back();
  file_.sync();
}

}  // namespace dbf::cdx
