#include "dbf/ntx_bag.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "dbf/cdx_file.h"
#include "dbf/key_codec.h"
#include "dbf/os_file.h"
#include "dbf/os_reason.h"
#include "xbase/file_lock.h"

namespace dbf::ntx {

namespace {

constexpr uint32_t kPage = 1024;

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

[[noreturn]] void corrupt(const std::string& path, const char* what) {
  throw DbfError(std::string("Índice dañado: ") + what + " en " + path);
}

bool entry_less(const Entry& a, std::string_view key, uint32_t recno) {
  if (int c = a.key.compare(key)) return c < 0;
  return a.recno < recno;
}

// RAII shared lock for reading the file.
class ReadLock {
 public:
  ReadLock(int fd, const std::string& path) : fd_(fd) {
    if (!xb::wait_lock_range(fd_, cdx::kBagLockOffset, 1, false))
      throw DbfError("No se puede bloquear el índice " + path, errno);
  }
  ~ReadLock() { xb::unlock_range(fd_, cdx::kBagLockOffset, 1); }
  ReadLock(const ReadLock&) = delete;
  ReadLock& operator=(const ReadLock&) = delete;

 private:
  int fd_;
};

}  // namespace

namespace {

void put16(std::string& b, size_t at, uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// The pages of an order built bottom-up from its sorted entries: every page
// but the root holds at most `max_item` items; an inner page's items are
// entries, each with the page of the keys before it, and its last item
// carries only the page of the keys after them all.
class TreeWriter {
 public:
  TreeWriter(const std::vector<Entry>& sorted, int klen, int max_item)
      : sorted_(sorted), klen_(klen), item_size_(klen + 8), max_item_(max_item) {}

  // The root's offset; the pages are in pages().
  uint32_t build() {
    int height = 1;
    for (uint64_t cap = static_cast<uint64_t>(max_item_); cap < sorted_.size(); ++height)
      cap = cap * static_cast<uint64_t>(max_item_ + 1) + static_cast<uint64_t>(max_item_);
    return page(0, sorted_.size(), height);
  }
  const std::vector<std::string>& pages() const { return pages_; }

 private:
  static uint64_t capacity(int height, int max_item) {
    uint64_t cap = static_cast<uint64_t>(max_item);
    for (int h = 1; h < height; ++h) cap = cap * static_cast<uint64_t>(max_item + 1) + static_cast<uint64_t>(max_item);
    return cap;
  }

  uint32_t page(size_t lo, size_t hi, int height) {
    std::vector<std::pair<uint32_t, const Entry*>> items;  // child page, entry (null: the last item)
    if (height == 1) {
      for (size_t i = lo; i < hi; ++i) items.emplace_back(0, &sorted_[i]);
      items.emplace_back(0, nullptr);
    } else {
      const uint64_t n = hi - lo, below = capacity(height - 1, max_item_);
      const uint64_t children = (n + 1 + below) / (below + 1);  // ceil((n + 1) / (below + 1))
      const uint64_t spread = n - (children - 1);
      size_t at = lo;
      for (uint64_t c = 0; c < children; ++c) {
        const size_t size = static_cast<size_t>(spread / children + (c < spread % children ? 1 : 0));
        const uint32_t child = page(at, at + size, height - 1);
        at += size;
        items.emplace_back(child, c + 1 < children ? &sorted_[at++] : nullptr);
      }
    }
    std::string p(kPage, '\0');
    put16(p, 0, static_cast<uint32_t>(items.size() - 1));
    const size_t first = 2 + 2 * static_cast<size_t>(max_item_ + 1);
    for (int i = 0; i <= max_item_; ++i) put16(p, 2 + 2 * static_cast<size_t>(i), static_cast<uint32_t>(first + i * item_size_));
    for (size_t i = 0; i < items.size(); ++i) {
      const size_t at = first + i * static_cast<size_t>(item_size_);
      put32(p, at, items[i].first);
      if (const Entry* e = items[i].second) {
        put32(p, at + 4, e->recno);
        std::string key = e->key;
        key.resize(static_cast<size_t>(klen_), ' ');
        p.replace(at + 8, static_cast<size_t>(klen_), key);
      }
    }
    pages_.push_back(std::move(p));
    return static_cast<uint32_t>(pages_.size()) * kPage;  // page 0 is the header
  }

  const std::vector<Entry>& sorted_;
  int klen_, item_size_, max_item_;
  std::vector<std::string> pages_;
};

void write_file(const std::string& path, int klen, const std::string& key_expr, bool unique,
                const std::vector<Entry>& sorted) {
  const int item_size = klen + 8;
  // As many items as a page holds with their offsets, an even number.
  int max_item = static_cast<int>(1022 / (item_size + 2)) - 1;
  if (max_item % 2) --max_item;
  TreeWriter tree(sorted, klen, max_item);
  const uint32_t root = tree.build();
  std::string head(kPage, '\0');
  put16(head, 0, 6);
  put16(head, 2, 1);
  put32(head, 4, root);
  put16(head, 12, static_cast<uint32_t>(item_size));
  put16(head, 14, static_cast<uint32_t>(klen));
  put16(head, 18, static_cast<uint32_t>(max_item));
  put16(head, 20, static_cast<uint32_t>(max_item / 2));
  head.replace(22, std::min<size_t>(key_expr.size(), 255), key_expr.substr(0, 255));
  head[278] = unique ? 1 : 0;
  OsFile f;
  if (!f.create(path)) throw DbfError("No se puede crear el índice " + path + ": " + os_reason(errno), errno);
  std::string all = head;
  for (const std::string& p : tree.pages()) all += p;
  f.write_at(0, all);
}

}  // namespace

void write_ntx(const std::string& path, const TagInfo& info, const std::vector<Entry>& sorted) {
  if (info.key_type != 'C' || info.key_length < 1 || info.key_length > 250 || !info.for_expr.empty())
    throw DbfError("Un índice NTX sólo guarda claves de carácter, sin condición: " + path);
  write_file(path, info.key_length, info.key_expr, info.unique, sorted);
}

void write_empty_ntx(const std::string& path) { write_file(path, 1, "", false, {}); }

NtxBag::NtxBag(const std::string& path)
    : path_(path), file_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), fd_(file_.get()), tag_(*this) {
  if (fd_ < 0) throw DbfError("No se puede abrir el índice " + path + ": " + os_reason(errno), errno);
  if (!xb::try_lock_range(fd_, xb::kPresenceLockOffset, 1, false)) {
    throw DbfError("El índice " + path + " está en uso exclusivo por otra terminal", EACCES);
  }
  entries();
}

Tag* NtxBag::tag(std::string_view name) {
  std::string n;
  for (char c : name) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n == info_.name ? &tag_ : nullptr;
}

Tag* NtxBag::create_tag(const TagInfo& info, const std::vector<Entry>& sorted_entries) {
  write_ntx(path_, info, sorted_entries);
  entries();
  return &tag_;
}

void NtxBag::remove_tag(std::string_view) { throw DbfError("Los índices NTX sólo se pueden leer: " + path_); }

uint64_t NtxBag::change_stamp() {
  entries();
  return loads_;
}

const std::vector<Entry>& NtxBag::entries() {
  ReadLock lk(fd_, path_);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw DbfError("No se puede leer el índice " + path_, errno);
  uint8_t head[4];
  if (::pread(fd_, head, 4, 0) != 4) corrupt(path_, "cabecera corta");
  int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  uint16_t version = get16(head + 2);
  if (version != seen_version_ || st.st_size != seen_size_ || mtime != seen_mtime_ns_) {
    load();
    ++loads_;
    seen_version_ = version;
    seen_size_ = st.st_size;
    seen_mtime_ns_ = mtime;
  }
  return entries_;
}

void NtxBag::load() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw DbfError("No se puede leer el índice " + path_, errno);
  if (st.st_size < static_cast<off_t>(kPage)) corrupt(path_, "archivo demasiado corto");
  std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
  if (::pread(fd_, data.data(), data.size(), 0) != static_cast<ssize_t>(data.size()))
    throw DbfError("No se puede leer el índice " + path_, errno);
  const uint8_t* h = data.data();
  uint32_t root = get32(h + 4);
  int item_size = get16(h + 12), klen = get16(h + 14), max_item = get16(h + 18);
  if (klen < 1 || klen > 256 || item_size != klen + 8 || max_item < 2 ||
      2 + 2 * (max_item + 1) + (max_item + 1) * item_size > static_cast<int>(kPage))
    corrupt(path_, "cabecera inválida");
  info_ = TagInfo();
  info_.key_expr = std::string(reinterpret_cast<const char*>(h + 22), strnlen(reinterpret_cast<const char*>(h + 22), 256));
  info_.key_type = 'C';
  info_.key_length = klen;
  info_.unique = h[278] != 0;
  // The order is named after the file, as single-order files have no tag name.
  std::string base = path_.substr(path_.find_last_of('/') + 1);
  base = base.substr(0, base.find('.'));
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  info_.name = base.substr(0, 10);

  std::vector<Entry> out;
  std::unordered_set<uint32_t> seen;
  // In-order walk: child of item i, item i, ..., child of item n.
  struct Frame {
    uint32_t page;
    int i;            // item being handled
    bool child_done;  // its left child was already walked
  };
  std::vector<Frame> stack;
  auto push = [&](uint32_t page) {
    if (page == 0) return;
    if (page % kPage != 0 || page + kPage > data.size() || !seen.insert(page).second || stack.size() > 64)
      corrupt(path_, "puntero de página inválido");
    stack.push_back({page, 0, false});
  };
  push(root);
  // In-order walk: the child of item i, then item i; the child of the
  // extra item n holds the keys greater than all the page's keys.
  while (!stack.empty()) {
    Frame& f = stack.back();
    const uint8_t* p = data.data() + f.page;
    int n = get16(p);
    if (n > max_item) corrupt(path_, "página con demasiadas claves");
    if (f.i > n) {
      stack.pop_back();
      continue;
    }
    uint16_t off = get16(p + 2 + 2 * f.i);
    if (off + item_size > static_cast<int>(kPage)) corrupt(path_, "elemento fuera de la página");
    const uint8_t* it = p + off;
    if (!f.child_done) {
      f.child_done = true;
      push(get32(it));
      continue;
    }
    if (f.i < n) out.push_back({std::string(reinterpret_cast<const char*>(it + 8), static_cast<size_t>(klen)), get32(it + 4)});
    ++f.i;
    f.child_done = false;
  }
  entries_ = std::move(out);
}

const TagInfo& NtxTag::info() const { return bag_.info(); }

std::optional<Entry> NtxTag::first() {
  auto& v = bag_.entries();
  if (v.empty()) return std::nullopt;
  return v.front();
}

std::optional<Entry> NtxTag::last() {
  auto& v = bag_.entries();
  if (v.empty()) return std::nullopt;
  return v.back();
}

std::optional<Entry> NtxTag::after(const Entry& e) {
  auto& v = bag_.entries();
  auto it = std::partition_point(v.begin(), v.end(), [&](const Entry& x) { return !entry_less(e, x.key, x.recno); });
  if (it == v.end()) return std::nullopt;
  return *it;
}

std::optional<Entry> NtxTag::before(const Entry& e) {
  auto& v = bag_.entries();
  auto it = std::partition_point(v.begin(), v.end(), [&](const Entry& x) { return entry_less(x, e.key, e.recno); });
  if (it == v.begin()) return std::nullopt;
  return *(it - 1);
}

std::optional<Entry> NtxTag::seek(std::string_view prefix) {
  auto& v = bag_.entries();
  auto it = std::partition_point(v.begin(), v.end(), [&](const Entry& x) { return compare_prefix(x.key, prefix, ' ') < 0; });
  if (it == v.end()) return std::nullopt;
  return *it;
}

std::optional<Entry> NtxTag::seek_last(std::string_view prefix) {
  auto& v = bag_.entries();
  auto it = std::partition_point(v.begin(), v.end(), [&](const Entry& x) { return compare_prefix(x.key, prefix, ' ') <= 0; });
  if (it == v.begin()) return std::nullopt;
  return *(it - 1);
}

void NtxTag::insert(const Entry&) { throw DbfError("Los índices NTX sólo se pueden leer: " + bag_.path()); }
void NtxTag::remove(const Entry&) { throw DbfError("Los índices NTX sólo se pueden leer: " + bag_.path()); }

uint32_t NtxTag::count(std::string_view lo, std::string_view hi) {
  auto& v = bag_.entries();
  auto b = lo.empty() ? v.begin() : std::partition_point(v.begin(), v.end(), [&](const Entry& x) { return compare_prefix(x.key, lo, ' ') < 0; });
  auto e = hi.empty() ? v.end() : std::partition_point(v.begin(), v.end(), [&](const Entry& x) { return compare_prefix(x.key, hi, ' ') <= 0; });
  return e > b ? static_cast<uint32_t>(e - b) : 0;
}

uint32_t NtxTag::position(const Entry& e, std::string_view lo, std::string_view hi) {
  auto& v = bag_.entries();
  if (!lo.empty() && compare_prefix(e.key, lo, ' ') < 0) return 0;
  if (!hi.empty() && compare_prefix(e.key, hi, ' ') > 0) return 0;
  auto it = std::partition_point(v.begin(), v.end(), [&](const Entry& x) { return entry_less(x, e.key, e.recno); });
  if (it == v.end() || it->key != e.key || it->recno != e.recno) return 0;
  auto b = lo.empty() ? v.begin() : std::partition_point(v.begin(), v.end(), [&](const Entry& x) { return compare_prefix(x.key, lo, ' ') < 0; });
  return static_cast<uint32_t>(it - b + 1);
}

}  // namespace dbf::ntx
