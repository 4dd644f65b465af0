#include "dbf/cdx_build.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "dbf/cdx_bag.h"
#include "dbf/dbf_header.h"
#include "dbf/key_codec.h"
#include "dbf/os_file.h"
#include "dbf/table.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace dbf {

namespace {

// How one tag's key and FOR condition are computed from a record.
struct KeyPlan {
  enum class Key { Chars, Number, Date, Eval } key = Key::Eval;
  enum class Cond { All, NotDeleted, Eval } cond = Cond::All;
  std::vector<const FieldDesc*> fields;  // Chars: joined in order; Number, Date: one
  xb::BlockPtr key_block, cond_block;
  char type = 'C';
  int klen = 0;
  uint8_t fill = ' ';
  std::string name;  // the tag's, for an error
};

bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The fields a key expression names when it is nothing but field names
// joined by "+" ("CODIGO", "SERIE + NUMERO", "FIELD->CODIGO"); empty
// otherwise. A bare name that is also a variable means the variable, as the
// evaluator reads it, so such a key goes to the evaluator.
std::vector<const FieldDesc*> plain_fields(std::string_view expr, const Header& h) {
  std::vector<const FieldDesc*> out;
  size_t i = 0;
  auto blanks = [&] {
    while (i < expr.size() && (expr[i] == ' ' || expr[i] == '\t')) ++i;
  };
  auto name = [&]() -> std::string {
    blanks();
    size_t from = i;
    if (i >= expr.size() || !name_start(expr[i])) return {};
    while (i < expr.size() && name_char(expr[i])) ++i;
    std::string n = xb::upper_text(expr.substr(from, i - from));
    blanks();
    return n;
  };
  for (;;) {
    std::string n = name();
    if (n.empty()) return {};
    bool qualified = false;
    if (expr.substr(i, 2) == "->") {
      if (n != "FIELD" && n != "_FIELD") return {};
      i += 2;
      n = name();
      if (n.empty()) return {};
      qualified = true;
    }
    int idx = h.field_index(n);
    if (idx < 0 || (!qualified && xb::var_exists(n))) return {};
    out.push_back(&h.fields[static_cast<size_t>(idx)]);
    if (i == expr.size()) return out;
    if (expr[i] != '+') return {};
    ++i;
  }
}

char stored_type(const TagInfo& info) { return info.key_type == 'N' || info.key_type == 'D' ? info.key_type : 'C'; }
int stored_length(const TagInfo& info) { return stored_type(info) == 'C' ? info.key_length : 8; }

KeyPlan plan_for(const TagInfo& info, const Header& h) {
  KeyPlan p;
  p.type = stored_type(info);
  p.klen = stored_length(info);
  p.fill = key_fill_byte(p.type);
  p.name = info.name;
  p.fields = plain_fields(info.key_expr, h);
  const bool all_chars = !p.fields.empty() && std::all_of(p.fields.begin(), p.fields.end(), [](const FieldDesc* f) {
    return f->type == 'C';
  });
  const char single = p.fields.size() == 1 ? p.fields[0]->type : 0;
  if (p.type == 'C' && all_chars) p.key = KeyPlan::Key::Chars;
  else if (p.type == 'N' && (single == 'N' || single == 'F')) p.key = KeyPlan::Key::Number;
  else if (p.type == 'D' && single == 'D') p.key = KeyPlan::Key::Date;
  else p.key_block = xb::compile_block(info.key_expr);
  if (info.for_expr.empty()) {
    p.cond = KeyPlan::Cond::All;
  } else if (excludes_deleted(info.for_expr)) {
    p.cond = KeyPlan::Cond::NotDeleted;
  } else {
    p.cond = KeyPlan::Cond::Eval;
    p.cond_block = xb::compile_block(info.for_expr);
  }
  return p;
}

// The value of a numeric field's text when it is plain (blanks, an
// optional minus, up to fifteen digits with at most one point): the same
// double the field's decoding gives, since both the digits as an integer and
// the power of ten are exact and the division rounds once. Anything else
// goes through the field's decoding.
double number_of(const FieldDesc& f, const char* rec) {
  const char* p = rec + f.offset;
  const char* end = p + f.width;
  while (p < end && *p == ' ') ++p;
  while (end > p && end[-1] == ' ') --end;
  bool negative = p < end && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  int count = 0, decimals = -1;
  for (; p < end; ++p) {
    if (*p >= '0' && *p <= '9') {
      digits = digits * 10 + static_cast<uint64_t>(*p - '0');
      ++count;
      if (decimals >= 0) ++decimals;
    } else if (*p == '.' && decimals < 0) {
      decimals = 0;
    } else {
      return decode_field(f, rec, nullptr).n();
    }
  }
  if (count > 15 || (negative && count == 0)) return decode_field(f, rec, nullptr).n();
  static constexpr double kTens[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  double v = static_cast<double>(digits);
  if (decimals > 0) v /= kTens[decimals];
  return negative ? -v : v;
}

// Writes the key and record number of entry `at` of a run already sized
// for every record.
void put_key(const KeyPlan& p, const char* rec, uint32_t recno, const std::string& image, const RecordEval& eval,
             KeyRun& run, size_t at) {
  const size_t klen = static_cast<size_t>(p.klen);
  char* out = run.keys.data() + at * klen;
  switch (p.key) {
    case KeyPlan::Key::Chars: {
      size_t used = 0;
      for (const FieldDesc* f : p.fields) {
        size_t n = std::min(static_cast<size_t>(f->width), klen - used);
        std::memcpy(out + used, rec + f->offset, n);
        used += n;
        if (used == klen) break;
      }
      std::memset(out + used, p.fill, klen - used);
      break;
    }
    case KeyPlan::Key::Number:
      std::memcpy(out, encode_double_key(number_of(*p.fields[0], rec)).data(), klen);
      break;
    case KeyPlan::Key::Date:
      std::memcpy(out, encode_double_key(static_cast<double>(decode_field(*p.fields[0], rec, nullptr).d())).data(), klen);
      break;
    case KeyPlan::Key::Eval: {
      std::string k = typed_key(eval(p.key_block, recno, image), p.type, p.klen, p.name);
      if (k.size() != klen) k = fit_key(k, p.klen, p.fill);
      std::memcpy(out, k.data(), klen);
      break;
    }
  }
  run.recnos[at] = recno;
}

}  // namespace

std::vector<KeyRun> collect_keys(Table& table, const std::vector<TagInfo>& tags, const RecordEval& eval) {
  std::vector<KeyPlan> plans;
  for (const TagInfo& info : tags) plans.push_back(plan_for(info, table.header()));
  const bool needs_image = std::any_of(plans.begin(), plans.end(), [](const KeyPlan& p) {
    return p.key == KeyPlan::Key::Eval || p.cond == KeyPlan::Cond::Eval;
  });
  const uint32_t count = table.refresh_count();
  std::vector<KeyRun> runs(tags.size());
  // Each run is sized for every record and cut to the entries taken at the
  // end, so a key is written in place without growing the buffer.
  std::vector<size_t> taken(tags.size(), 0);
  for (size_t t = 0; t < runs.size(); ++t) {
    runs[t].klen = plans[t].klen;
    runs[t].keys.resize(static_cast<size_t>(count) * static_cast<size_t>(plans[t].klen));
    runs[t].recnos.resize(count);
  }
  const size_t len = table.header().record_length;
  // About a megabyte of records per read.
  const uint32_t batch = static_cast<uint32_t>(std::max<size_t>(1, (size_t{1} << 20) / std::max<size_t>(len, 1)));
  std::string buf, image;
  for (uint32_t r = 1; r <= count;) {
    const uint32_t want = std::min(batch, count - r + 1);
    const uint32_t got = table.read_records(r, want, buf);
    for (uint32_t i = 0; i < got; ++i, ++r) {
      const char* rec = buf.data() + static_cast<size_t>(i) * len;
      if (needs_image) image.assign(rec, len);
      for (size_t t = 0; t < plans.size(); ++t) {
        const KeyPlan& p = plans[t];
        bool take = p.cond == KeyPlan::Cond::All || (p.cond == KeyPlan::Cond::NotDeleted ? rec[0] != '*'
                                                                                          : eval(p.cond_block, r, image).l());
        if (take) put_key(p, rec, r, image, eval, runs[t], taken[t]++);
      }
    }
    if (got < want) break;  // records past the data another writer never wrote
  }
  for (size_t t = 0; t < runs.size(); ++t) {
    runs[t].keys.resize(taken[t] * static_cast<size_t>(runs[t].klen));
    runs[t].recnos.resize(taken[t]);
  }
  return runs;
}


void* allocate_large(size_t bytes) {
  if (bytes < (size_t{4} << 20)) return ::operator new(bytes);
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  ::madvise(p, bytes, MADV_HUGEPAGE);
  return p;
}

void free_large(void* p, size_t bytes) {
  if (bytes < (size_t{4} << 20)) ::operator delete(p);
  else ::munmap(p, bytes);
}

namespace {

// Sorts runs one after another in the same two buffers.
class KeySorter {
 public:
  // By key bytes, ties by record number (the run must be in record order,
  // as collect_keys leaves it); a unique run then keeps the first record of
  // each key.
  void sort(KeyRun& run, bool unique);

 private:
  // The first twelve key bytes, then the record number for keys of twelve
  // bytes or less (which the items then hold whole) or the entry's place in
  // the run for longer ones: sorting items as two numbers sorts entries by
  // those bytes, then in record order.
  struct Item {
    uint64_t hi;  // key bytes 0-7
    uint64_t lo;  // key bytes 8-11, then the record number or the place
  };
  std::vector<Item, LargeAllocator<Item>> a_, b_;
};

void KeySorter::sort(KeyRun& run, bool unique) {
  const size_t n = run.size();
  const size_t klen = static_cast<size_t>(run.klen);
  const size_t carried = std::min<size_t>(klen, 12);
  const bool whole = klen <= 12;
  if (a_.size() < n) {
    a_ = {};
    b_ = {};
    a_.resize(n);
    b_.resize(n);
  }
  Item* a = a_.data();
  Item* b = b_.data();
  // A stable radix sort a byte at a time from the last carried one; bytes
  // that are the same in every key are skipped.
  std::vector<std::array<uint32_t, 256>> counts(carried);
  for (auto& c : counts) c.fill(0);
  const char* keys = run.keys.data();
  for (size_t i = 0; i < n; ++i) {
    const auto* k = reinterpret_cast<const uint8_t*>(keys + i * klen);
    uint8_t pad[12] = {};
    std::memcpy(pad, k, carried);
    uint64_t hi = 0, lo = 0;
    for (int j = 0; j < 8; ++j) hi = (hi << 8) | pad[j];
    for (int j = 8; j < 12; ++j) lo = (lo << 8) | pad[j];
    a[i] = {hi, (lo << 32) | (whole ? run.recnos[i] : i)};
    for (size_t j = 0; j < carried; ++j) ++counts[j][k[j]];
  }
  auto byte_of = [](const Item& it, size_t j) {
    return static_cast<uint8_t>(j < 8 ? it.hi >> (8 * (7 - j)) : it.lo >> (32 + 8 * (11 - j)));
  };
  for (size_t j = carried; j-- > 0;) {
    auto& c = counts[j];
    if (n == 0 || c[byte_of(a[0], j)] == n) continue;
    uint32_t sum = 0;
    for (auto& x : c) {
      uint32_t t = x;
      x = sum;
      sum += t;
    }
    for (size_t i = 0; i < n; ++i) b[c[byte_of(a[i], j)]++] = a[i];
    std::swap(a, b);
  }
  auto same_head = [](const Item& x, const Item& y) { return x.hi == y.hi && (x.lo >> 32) == (y.lo >> 32); };
  size_t kept = 0;
  if (whole) {
    // The items hold everything: written back in place.
    uint8_t bytes[16];
    for (size_t i = 0; i < n; ++i) {
      const Item& it = a[i];
      if (unique && kept > 0 && same_head(it, a[i - 1])) continue;
      for (int j = 0; j < 8; ++j) bytes[j] = static_cast<uint8_t>(it.hi >> (8 * (7 - j)));
      for (int j = 0; j < 8; ++j) bytes[8 + j] = static_cast<uint8_t>(it.lo >> (8 * (7 - j)));
      std::memcpy(run.keys.data() + kept * klen, bytes, klen);
      run.recnos[kept++] = static_cast<uint32_t>(it.lo);
    }
    run.keys.resize(kept * klen);
    run.recnos.resize(kept);
    return;
  }
  // Keys that share their first twelve bytes: by the rest, then record.
  auto place = [](const Item& it) { return static_cast<uint32_t>(it.lo); };
  auto rest_less = [&](const Item& x, const Item& y) {
    int c = std::memcmp(keys + place(x) * klen + 12, keys + place(y) * klen + 12, klen - 12);
    return c != 0 ? c < 0 : place(x) < place(y);
  };
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && same_head(a[j], a[i])) ++j;
    if (j - i > 1) std::sort(a + i, a + j, rest_less);
    i = j;
  }
  KeyRun out;
  out.klen = run.klen;
  out.keys.resize(n * klen);
  out.recnos.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const char* old = keys + place(a[i]) * klen;
    if (unique && kept > 0 && same_head(a[i], a[i - 1]) && std::memcmp(old, keys + place(a[i - 1]) * klen, klen) == 0)
      continue;
    std::memcpy(out.keys.data() + kept * klen, old, klen);
    out.recnos[kept++] = run.recnos[place(a[i])];
  }
  out.keys.resize(kept * klen);
  out.recnos.resize(kept);
  run = std::move(out);
}

}  // namespace

void sort_keys(KeyRun& run, bool unique) { KeySorter().sort(run, unique); }

uint64_t packed_key_bytes(const KeyRun& run, uint8_t fill) {
  uint32_t max_rec = 0;
  for (uint32_t r : run.recnos) max_rec = std::max(max_rec, r);
  uint64_t total = static_cast<uint64_t>(run.size()) * static_cast<uint64_t>(cdx::leaf_entry_size(run.klen, max_rec));
  for (size_t i = 0; i < run.size(); ++i)
    total += static_cast<uint64_t>(cdx::leaf_key_bytes(i ? run.key(i - 1) : std::string_view(), run.key(i), fill));
  return total;
}

void build_tag(cdx::CdxBag& bag, Table& table, const TagInfo& info, const RecordEval& eval) {
  std::vector<KeyRun> runs = collect_keys(table, {info}, eval);
  sort_keys(runs[0], info.unique);
  bag.install_tags({info}, runs, false);
}

void rebuild_tags(cdx::CdxBag& bag, Table& table, const std::vector<TagInfo>& tags, const RecordEval& eval) {
  std::vector<KeyRun> runs = collect_keys(table, tags, eval);
  {
    KeySorter sorter;  // its buffers go before the pages are written
    for (size_t t = 0; t < runs.size(); ++t) sorter.sort(runs[t], tags[t].unique);
  }
  bag.install_tags(tags, runs, true);
}

namespace cdx {

namespace {

// The pages of a bag written whole into its work file (CdxFile::
// open_work): neighbouring pages go out together, a megabyte at most at a
// time, through one buffer for every tag.
class WorkFileSink {
 public:
  WorkFileSink(int fd, std::string path) : fd_(fd), path_(std::move(path)) { run_.reserve(kMaxRun); }
  void write_page(uint32_t off, const Page& page) {
    if (!run_.empty() && (off != at_ + run_.size() || run_.size() >= kMaxRun)) flush();
    if (run_.empty()) at_ = off;
    run_.append(reinterpret_cast<const char*>(page.data()), kPageSize);
  }
  void flush() {
    if (!run_.empty()) write_fully(fd_, path_, at_, run_.data(), run_.size());
    run_.clear();
  }

 private:
  static constexpr size_t kMaxRun = size_t{1} << 20;
  int fd_;
  std::string path_;
  std::string run_;
  uint64_t at_ = 0;
};

// Writes the tree of a sorted run bottom up into pages from `next_page`:
// leaves packed as full as the page allows, chained left to right, then
// each interior level packed full over the one below; returns the root.
// `f` takes the pages (write_page): the bag, or its work file.
template <class Sink, class NextPage>
uint32_t write_tree(Sink& f, const KeyRun& run, uint8_t fill, NextPage&& next_page) {
  struct Child {
    size_t last;  // index in `run` of the node's last entry
    uint32_t offset;
  };
  const int klen = run.klen;
  std::vector<Child> level;
  Page page{};
  Node leaf;
  leaf.klen = klen;
  leaf.fill = fill;
  uint32_t off = next_page(), left = kNoPage;
  auto emit_leaf = [&](uint32_t right, size_t last) {
    leaf.attr = static_cast<uint16_t>(kAttrLeaf | (left == kNoPage && right == kNoPage ? kAttrRoot : 0));
    leaf.offset = off;
    leaf.left = left;
    leaf.right = right;
    encode_node(leaf, page);
    f.write_page(off, page);
    if (leaf.size()) level.push_back({last, off});
  };
  size_t first = 0;
  int stored = 0, entry_size = 0;
  uint32_t max_rec = 0;
  for (size_t i = 0; i < run.size(); ++i) {
    std::string_view k = run.key(i);
    int add = leaf_key_bytes(i == first ? std::string_view() : run.key(i - 1), k, fill);
    uint32_t m = std::max(max_rec, run.recnos[i]);
    const int size = m == max_rec && i > first ? entry_size : leaf_entry_size(klen, m);
    if (i > first && static_cast<int>(i - first + 1) * size + stored + add > kLeafSpace) {
      const uint32_t next = next_page();
      emit_leaf(next, i - 1);
      left = off;
      off = next;
      first = i;
      stored = 0;
      leaf.keys.clear();
      leaf.recnos.clear();
      add = leaf_key_bytes({}, k, fill);
      m = run.recnos[i];
    }
    leaf.keys.append(k);
    leaf.recnos.push_back(run.recnos[i]);
    stored += add;
    if (m != max_rec || i == first) entry_size = leaf_entry_size(klen, m);
    max_rec = m;
  }
  emit_leaf(kNoPage, run.size() ? run.size() - 1 : 0);
  if (level.size() <= 1) return off;

  const size_t cap = static_cast<size_t>(interior_capacity(klen));
  Node inner;
  inner.klen = klen;
  inner.fill = fill;
  while (level.size() > 1) {
    const size_t count = (level.size() + cap - 1) / cap;
    std::vector<uint32_t> offs(count);
    for (auto& o : offs) o = next_page();
    std::vector<Child> up;
    up.reserve(count);
    for (size_t j = 0; j < count; ++j) {
      const size_t from = j * cap, to = std::min(level.size(), from + cap);
      inner.attr = count == 1 ? kAttrRoot : 0;
      inner.offset = offs[j];
      inner.left = j ? offs[j - 1] : kNoPage;
      inner.right = j + 1 < count ? offs[j + 1] : kNoPage;
      inner.keys.clear();
      inner.recnos.clear();
      inner.children.clear();
      for (size_t c = from; c < to; ++c) {
        inner.keys.append(run.key(level[c].last));
        inner.recnos.push_back(run.recnos[level[c].last]);
        inner.children.push_back(level[c].offset);
      }
      encode_node(inner, page);
      f.write_page(offs[j], page);
      up.push_back({level[to - 1].last, offs[j]});
    }
    level = std::move(up);
  }
  return level[0].offset;
}

// Marks every page of the tree at `root` in `pages` (one flag per page).
void mark_tree(CdxFile& f, uint32_t root, int klen, std::vector<bool>& pages) {
  std::vector<std::pair<uint32_t, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [off, depth] = stack.back();
    stack.pop_back();
    auto n = f.node(off, klen, ' ');
    if (depth > 32 || pages[off / kPageSize]) throw DbfError("Índice dañado: directorio de etiquetas en " + f.path());
    pages[off / kPageSize] = true;
    if (!n->leaf())
      for (uint32_t c : n->children) stack.emplace_back(c, depth + 1);
  }
}

}  // namespace

void CdxBag::install_tags(const std::vector<TagInfo>& infos, const std::vector<KeyRun>& runs, bool relayout) {
  struct Plan {
    std::string name;
    char type;
    int klen;
  };
  std::vector<Plan> plans;
  for (const TagInfo& info : infos) {
    Plan p{normalize_tag_name(info.name), stored_type(info), stored_length(info)};
    if (p.klen < 1 || p.klen > kMaxKeyLength)
      throw DbfError("Longitud de clave inválida para la etiqueta " + p.name + " (1 a 240)");
    if (info.key_expr.size() + info.for_expr.size() + 2 > 512)
      throw DbfError("Expresión demasiado larga para la etiqueta " + p.name);
    plans.push_back(std::move(p));
  }
  auto tag_header = [&](size_t i, uint32_t root, Page& a, Page& b) {
    const TagInfo& info = infos[i];
    Header h;
    h.root = root;
    h.key_length = plans[i].klen;
    h.options = static_cast<uint8_t>(kOptCompact | kOptCompound | (info.unique ? kOptUnique : 0) |
                                     (info.for_expr.empty() ? 0 : kOptFor));
    h.descending = info.descending;
    h.key_expr = info.key_expr;
    h.for_expr = info.for_expr;
    h.key_type = plans[i].type;
    std::array<uint8_t, kHeaderSize> raw{};
    std::memcpy(raw.data(), a.data(), kPageSize);
    std::memcpy(raw.data() + kPageSize, b.data(), kPageSize);
    store_header(h, raw.data());
    std::memcpy(a.data(), raw.data(), kPageSize);
    std::memcpy(b.data(), raw.data() + kPageSize, kPageSize);
  };

  FileLock lk(file_, true);
  sync_tags();
  if (relayout) {
    relayout = tags_.size() == plans.size();
    for (const Plan& p : plans) relayout = relayout && find(p.name) != nullptr;
  }
  if (relayout) {
    // Every page but the bag header, the tag directory and the tag headers
    // is taken for the new trees, in file order, then the file grows; the
    // free list is emptied and the file ends after the last page used.
    const uint32_t old_end = file_.file_end();
    std::vector<bool> kept(old_end / kPageSize, false);
    kept[0] = kept[1] = true;
    mark_tree(file_, file_.bag_header().root, kTagNameLength, kept);
    uint32_t end = kHeaderSize;
    for (auto& t : tags_) {
      kept[t->header_off_ / kPageSize] = kept[t->header_off_ / kPageSize + 1] = true;
      end = std::max(end, t->header_off_ + kHeaderSize);
    }
    uint32_t cursor = kHeaderSize;
    auto next_page = [&] {
      while (cursor < old_end && kept[cursor / kPageSize]) cursor += kPageSize;
      if (cursor > 0xFFFFFFFFu - 2 * kPageSize) throw DbfError("El índice " + path() + " superó su tamaño máximo");
      uint32_t o = cursor;
      cursor += kPageSize;
      return o;
    };
    if (file_.can_replace()) {
      // Nobody else has the bag: it is written whole into a work file that
      // replaces it by rename, so no old page is journaled. The pages kept
      // (directory, tag headers, bag header) are copied as they stand,
      // with the changes this open holds back; the new bag has no free
      // pages and ends after its last page.
      WorkFileSink out(file_.open_work(), CdxFile::work_path(path()));
      try {
        std::vector<uint32_t> roots(plans.size());
        for (size_t i = 0; i < plans.size(); ++i)
          roots[i] = write_tree(out, runs[i], key_fill_byte(plans[i].type), next_page);
        for (uint32_t off = kHeaderSize; off < old_end; off += kPageSize)
          if (kept[off / kPageSize]) out.write_page(off, file_.read_page(off));
        for (size_t i = 0; i < plans.size(); ++i) {
          CdxTag* t = find(plans[i].name);
          Page a = file_.read_page(t->header_off_), b = file_.read_page(t->header_off_ + kPageSize);
          tag_header(i, roots[i], a, b);
          out.write_page(t->header_off_, a);
          out.write_page(t->header_off_ + kPageSize, b);
        }
        Header links = file_.bag_header();
        links.free_head = 0;
        links.counter = (links.counter + 2) & ~1u;  // even: no commit under way
        Page h0 = file_.read_page(0), h1 = file_.read_page(kPageSize);
        store_header_links(links, h0.data());
        CdxFile::forget_keyed(h0.data());
        out.write_page(0, h0);
        out.write_page(kPageSize, h1);
        out.flush();
      } catch (...) {
        file_.discard_work();
        throw;
      }
      file_.replace_with_work(std::max(end, cursor));
      for (auto& t : tags_) t->forced_type_ = 0;
      lk.commit();
      reload_ = true;
      sync_tags();
      return;
    }
    for (size_t i = 0; i < plans.size(); ++i) {
      CdxTag* t = find(plans[i].name);
      const uint32_t root = write_tree(file_, runs[i], key_fill_byte(plans[i].type), next_page);
      Page a = file_.read_page(t->header_off_), b = file_.read_page(t->header_off_ + kPageSize);
      tag_header(i, root, a, b);
      file_.write_page(t->header_off_, a);
      file_.write_page(t->header_off_ + kPageSize, b);
      t->forced_type_ = 0;
    }
    end = std::max(end, cursor);
    // The pages cut off go through the journal like any page the commit
    // changes, so that an interrupted rebuild gets them back.
    for (uint32_t off = end; off < old_end; off += kPageSize)
      if (!kept[off / kPageSize]) file_.write_page(off, file_.read_page(off));
    file_.bag_header().free_head = 0;
    file_.cut_end(end);
  } else {
    for (size_t i = 0; i < plans.size(); ++i) {
      uint32_t header_off;
      if (CdxTag* old = find(plans[i].name)) {
        header_off = old->header_off_;
        CdxTree::free_tree(file_, old->hdr_.root, old->hdr_.key_length, old->fill_);
        old->forced_type_ = 0;
      } else {
        header_off = file_.alloc_header();
        directory().insert(fit_key(plans[i].name, kTagNameLength, ' '), header_off);
      }
      const uint32_t root = write_tree(file_, runs[i], key_fill_byte(plans[i].type), [&] { return file_.alloc_page(); });
      Page a{}, b{};
      tag_header(i, root, a, b);
      file_.write_page(header_off, a);
      file_.write_page(header_off + kPageSize, b);
    }
  }
  lk.commit();
  reload_ = true;
  sync_tags();
}

}  // namespace cdx

}  // namespace dbf
