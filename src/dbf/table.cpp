#include "dbf/table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "dbf/fault_injection.h"
#include "dbf/lock_scheme.h"
#include "dbf/os_reason.h"
#include "xbase/dates.h"
#include "xbase/file_lock.h"

namespace dbf {

namespace {

// Every byte of a blank record, its deletion flag included.
constexpr char kBlankByte = ' ';

bool file_exists(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

void put_le32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t le32_of(const std::string& s) {
  const auto* u = reinterpret_cast<const unsigned char*>(s.data());
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}

// Holds the header lock for a scope (blocking: it is only ever held for a
// few writes).
class HeaderLock {
 public:
  // Try: held() says whether the lock was free; nothing is waited for.
  enum class Take { Wait, Try };
  explicit HeaderLock(OsFile& f, bool active, Take take = Take::Wait) : f_(f), active_(active) {
    if (active_ && take == Take::Try)
      active_ = xb::try_lock_range(f_.fd(), kHeaderLockOffset, 1, true);
    else if (active_ && !xb::wait_lock_range(f_.fd(), kHeaderLockOffset, 1, true))
      throw DbfError("No se puede bloquear la cabecera de " + f_.path());
  }
  ~HeaderLock() {
    if (active_) xb::unlock_range(f_.fd(), kHeaderLockOffset, 1);
  }
  bool held() const { return active_; }
  HeaderLock(const HeaderLock&) = delete;
  HeaderLock& operator=(const HeaderLock&) = delete;
 private:
  OsFile& f_;
  bool active_;
};

}  // namespace


std::string memo_path_for(const std::string& dbf_path, MemoKind kind) {
  size_t slash = dbf_path.find_last_of('/');
  size_t dot = dbf_path.find_last_of('.');
  bool has_ext = !(dot == std::string::npos || (slash != std::string::npos && dot < slash));
  // A period's table ("ZQTRACON.05") keeps its memo under its whole name
  // ("ZQTRACON.05.fpt"): dropping the extension would give every period of
  // the table one shared memo file.
  bool period_ext = has_ext && dot + 1 < dbf_path.size() &&
                    dbf_path.find_first_not_of("0123456789", dot + 1) == std::string::npos;
  std::string stem = !has_ext || period_ext ? dbf_path : dbf_path.substr(0, dot);
  bool upper = dot != std::string::npos && dot + 1 < dbf_path.size() && std::isupper(static_cast<unsigned char>(dbf_path[dot + 1]));
  std::string lo = kind == MemoKind::Dbt ? ".dbt" : ".fpt";
  std::string up = kind == MemoKind::Dbt ? ".DBT" : ".FPT";
  std::string first = stem + (upper ? up : lo), second = stem + (upper ? lo : up);
  if (!file_exists(first) && file_exists(second)) return second;
  return first;
}

Table::~Table() {
  // An open refused as damaged leaves the files as it found them.
  if (!opened_) return;
  try {
    // A hold its work area could not write back goes: its keys never
    // reached the bags.
    end_hold(false);
  } catch (...) {
  }
  try {
    write_tail();
  } catch (...) {
    // A full disk at close: the held records are lost, the files stay whole.
  }
  try {
    flush_header();
  } catch (...) {
    // Closing must not throw; the date byte is only cosmetic.
  }
  if (file_.is_open()) {
    try {
      settle_spent_appended_mark();
    } catch (...) {
      // A mark past the count names no record: leaving it is harmless.
    }
    unlock_all();
  }
}

void Table::take_presence(OsFile& f, bool shared) {
  if (read_only_ && !shared) shared = true;  // a read-only descriptor can only hold read locks
  if (!xb::try_lock_range(f.fd(), xb::kPresenceLockOffset, 1, !shared))
    throw DbfError("El archivo " + f.path() + " está en uso por otro proceso", kSharingViolation);
}

namespace {

// "Archivo DBF dañado: ... (the file)." followed by what the user can do.
std::string damaged_table_text(const std::string& path, const std::string& what) {
  std::string text = what;
  if (text.find(path) == std::string::npos) text += " (" + path + ")";
  return text + ". Restaure la tabla desde su última copia de respaldo o pida ayuda al soporte técnico";
}

}  // namespace

std::unique_ptr<Table> Table::open(const std::string& path, bool shared, bool read_only) {
  finish_interrupted_pack(path);
  std::unique_ptr<Table> t(new Table());
  t->path_ = path;
  t->shared_ = shared;
  t->read_only_ = read_only;
  // PACK replaces the file by rename while it holds the table exclusively.
  // An open that got the old file just before, and its presence lock just
  // after, would read and write a file nobody else sees: once the lock is
  // held (no PACK can start), the name must still lead to the descriptor's
  // file, else the open starts again on the new one.
  for (int attempt = 0;; ++attempt) {
    if (!t->file_.open(path, read_only)) {
      int e = errno;
      throw DbfError("No se puede abrir " + path + ": " + os_reason(e), e);
    }
    if (FaultInjection* faults = fault_injection()) faults->table_opened(path);
    // A read-only descriptor can only hold a shared presence lock, so a
    // read-only open is always a shared one as far as other processes see.
    t->take_presence(t->file_, shared);
    if (t->file_.same_file_as(path)) break;
    if (attempt >= 100) throw DbfError("La tabla " + path + " se reemplaza una y otra vez mientras se abre");
    t->file_.close();
  }
  // A damaged header is told with the table's name and what to do: the
  // user who meets it needs both, the parser knows neither.
  try {
    // The size is taken after the header: another process appends the record
    // before the count, so a count read first never exceeds a size read later.
    std::string first = t->file_.read_at(0, kMinHeader);
    uint16_t hl = header_length_of(first);
    std::string hb = t->file_.read_at(0, hl);
    uint64_t size = t->file_.size();
    t->header_ = parse_header(hb, size);
    std::memcpy(t->head_, hb.data(), std::min(hb.size(), sizeof t->head_));
    for (const FieldDesc& f : t->header_.fields)
      if ((f.type == 'M' || f.type == 'G' || f.type == 'P') && t->header_.memo_kind() == MemoKind::None)
        // Opened without its memo file, every memo would read as empty.
        throw DbfError("Archivo DBF dañado: " + path + " tiene campos memo pero su cabecera no declara archivo de memos");
    t->count_ = t->header_.record_count;
    uint64_t need = t->header_.header_length + static_cast<uint64_t>(t->count_) * t->header_.record_length;
    if (need > size)
      throw DbfError("Archivo DBF truncado: " + path + " declara " + std::to_string(t->count_) +
                     " registros pero el archivo es más corto");
  } catch (const DbfError& e) {
    if (e.os_code() != 0) throw;  // the disk failed, not the header
    throw DbfError(damaged_table_text(path, e.what()));
  }
  t->open_memo(shared, read_only);
  t->opened_ = true;
  return t;
}

void Table::open_memo(bool shared, bool read_only) {
  MemoKind kind = header_.memo_kind();
  if (kind == MemoKind::None) return;
  std::string mp = memo_path_for(path_, kind);
  OsFile f;
  if (!f.open(mp, read_only)) {
    int e = errno;
    throw DbfError("No se puede abrir el archivo de memos " + mp + ": " + os_reason(e), e);
  }
  take_presence(f, shared);
  memo_ = kind == MemoKind::Dbt ? open_dbt(std::move(f)) : open_fpt(std::move(f));
}

namespace {

// The name a new file is written under, beside its final name.
std::string work_name_for(const std::string& path) {
  const size_t sep = path.find_last_of("/\\");
  const size_t at = sep == std::string::npos ? 0 : sep + 1;
  return path.substr(0, at) + ".~" + std::to_string(::getpid()) + "." + path.substr(at);
}

void rename_into_place(const std::string& work, const std::string& path) {
  if (std::rename(work.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(work.c_str());
    throw DbfError("No se puede crear " + path + ": " + os_reason(e), e);
  }
}

}  // namespace

void Table::create(const std::string& path, const std::vector<FieldDesc>& rows) {
  Header h = make_header(rows);
  if (xb::file_in_use(path))
    throw DbfError("El archivo " + path + " está en uso por otro proceso", kSharingViolation);
  // Each file is written whole under a work name and renamed into place
  // (the memo file first): a process killed, or a disk that fills, while a
  // table is made leaves no empty or cut table under its name.
  const std::string work = work_name_for(path);
  try {
    if (h.memo_kind() != MemoKind::None) {
      const std::string mp = memo_path_for(path, h.memo_kind());
      const std::string memo_work = work_name_for(mp);
      try {
        if (h.memo_kind() == MemoKind::Dbt) create_dbt(memo_work); else create_fpt(memo_work);
      } catch (...) {
        ::unlink(memo_work.c_str());
        throw;
      }
      rename_into_place(memo_work, mp);
    }
    OsFile f;
    if (!f.create(work)) {
      int e = errno;
      throw DbfError("No se puede crear " + path + ": " + os_reason(e), e);
    }
    std::string bytes = header_bytes(h);
    bytes += '\x1A';
    f.write_at(0, bytes);
  } catch (...) {
    ::unlink(work.c_str());
    throw;
  }
  rename_into_place(work, path);
}

uint32_t Table::refresh_count() {
  if (!tail_.empty()) return count_;  // the file's count lags the held records
  std::string c = file_.read_at(kRecordCountOffset, 4);
  if (c.size() < 4) throw DbfError("Archivo DBF truncado: " + path_);
  return take_count(le32_of(c));
}

uint32_t Table::take_count(uint32_t n, bool checked) {
  // Another process may have died between extending the file and writing
  // the count, never the other way round; a count past the data is corrupt.
  // A count already checked needs no second look: nobody shrinks a table
  // while others have it open.
  if (!checked) {
    count_unchecked_ = count_unchecked_ || n != count_;
  } else if (n != count_ || count_unchecked_) {
    // Another writer moved the count: its last record is in the file
    // already, which a look at its last byte usually shows without a
    // system call.
    const uint64_t end = header_.header_length + static_cast<uint64_t>(n) * header_.record_length;
    if (!(n > 0 && holds_byte_at(end - 1)) && end > file_.size())
      throw DbfError("Archivo DBF dañado: el número de registros excede el archivo " + path_);
    count_unchecked_ = false;
  }
  count_ = n;
  put_le32(head_ + kRecordCountOffset, n);
  return n;
}

std::string Table::blank_record() const { return std::string(header_.record_length, kBlankByte); }

bool Table::read_record(uint32_t recno, std::string& image) {
  if (recno == 0) return false;
  if (in_tail(recno)) {
    image.assign(tail_, static_cast<size_t>(recno - tail_first_) * header_.record_length, header_.record_length);
    return true;
  }
  if (const char* kept = kept_record(recno)) {
    image.assign(kept, header_.record_length);
    return true;
  }
  image = file_.read_at(record_offset(recno), header_.record_length);
  if (image.size() != header_.record_length) {
    image = blank_record();
    return false;
  }
  return true;
}

bool Table::read_one_record(uint32_t recno, std::string& image) {
  if (recno == 0) return false;
  if (in_tail(recno)) return read_record(recno, image);
  if (!shared_ && !read_only_ && recno <= on_disk_count()) {
    const uint32_t per = records_per_block();
    auto at = kept_at_.find((recno - 1) / per * per + 1);
    if (at != kept_at_.end() && recno < at->second->first + at->second->n) return read_record(recno, image);
  }
  const uint64_t off = record_offset(recno);
  const size_t len = header_.record_length;
  if (!records_map_refused_) {
    // The file mapped for reading, with room to grow: the look costs no
    // system call. A page the file no longer backs fails the load, and
    // the file is read instead.
    if (!records_map_.covers(off, len) &&
        !records_map_.map_at(file_.fd(), 0, static_cast<size_t>(off + len + (off + len) / 4 + (size_t{1} << 20)), false))
      records_map_refused_ = true;
    image.resize(len);
    if (!records_map_refused_ && records_map_.load(static_cast<size_t>(off), image.data(), len)) return true;
  }
  image = file_.read_at(off, len);
  if (image.size() != len) {
    image = blank_record();
    return false;
  }
  return true;
}

void Table::await_keyed_writers() {
  // This process's own hold, or its file lock, keeps other writers out.
  if (!shared_ || file_locked_ || holding_ || header_depth_ > 0 || header_held_) return;
  if (xb::wait_lock_range(file_.fd(), kHeaderLockOffset, 1, false)) xb::unlock_range(file_.fd(), kHeaderLockOffset, 1);
}

uint32_t Table::records_per_block() const {
  return static_cast<uint32_t>(std::max<size_t>(1, kKeptBlockBytes / header_.record_length));
}

char* Table::kept_record(uint32_t recno) {
  if (shared_ || read_only_ || recno > on_disk_count()) return nullptr;
  const size_t len = header_.record_length;
  const uint32_t per = records_per_block();
  const uint32_t first = (recno - 1) / per * per + 1;
  auto at = kept_at_.find(first);
  const bool fresh = at == kept_at_.end();
  if (!fresh) {
    kept_.splice(kept_.begin(), kept_, at->second);
  } else if (kept_.size() < kMaxKeptBlocks) {
    kept_.emplace_front();
  } else {
    // The least recently used block gives way, its changed records
    // written first.
    write_block(kept_.back());
    kept_at_.erase(kept_.back().first);
    kept_.splice(kept_.begin(), kept_, std::prev(kept_.end()));
  }
  KeptBlock& b = kept_.front();
  if (fresh) {
    // Empty until read: a read that fails leaves nothing behind.
    b.first = first;
    b.n = 0;
    b.lo = b.hi = 0;
    b.bytes.clear();
    kept_at_[first] = kept_.begin();
  }
  if (recno >= b.first + b.n) {
    // Read now, or the rest because the file has grown into it since (the
    // records it has may be changed ones the file does not hold yet).
    const uint32_t want = std::min(per, on_disk_count() - first + 1);
    std::string more = file_.read_at(record_offset(first + b.n), static_cast<size_t>(want - b.n) * len);
    const uint32_t got = static_cast<uint32_t>(more.size() / len);
    b.bytes.append(more, 0, static_cast<size_t>(got) * len);
    b.n += got;
  }
  if (recno >= b.first + b.n) return nullptr;
  return b.bytes.data() + static_cast<size_t>(recno - b.first) * len;
}

void Table::write_block(KeptBlock& b) {
  if (!b.changed()) return;
  const size_t len = header_.record_length;
  file_.write_at(record_offset(b.first + b.lo), b.bytes.data() + static_cast<size_t>(b.lo) * len,
                 static_cast<size_t>(b.hi - b.lo) * len);
  b.lo = b.hi = 0;
  --changed_blocks_;
}

void Table::write_changed() {
  if (changed_blocks_ == 0) return;
  std::vector<KeptBlock*> blocks;
  for (KeptBlock& b : kept_)
    if (b.changed()) blocks.push_back(&b);
  std::sort(blocks.begin(), blocks.end(), [](const KeptBlock* x, const KeptBlock* y) { return x->first < y->first; });
  const size_t len = header_.record_length;
  std::string run;
  for (size_t i = 0; i < blocks.size();) {
    // A run goes on into the next block when its changes reach this
    // block's last record and the next block's begin at its first.
    size_t j = i;
    while (j + 1 < blocks.size() && blocks[j]->hi == blocks[j]->n && blocks[j + 1]->lo == 0 &&
           blocks[j + 1]->first == blocks[j]->first + blocks[j]->n)
      ++j;
    if (i == j) {
      write_block(*blocks[i]);
    } else {
      run.clear();
      size_t bytes = 0;
      for (size_t k = i; k <= j; ++k) bytes += static_cast<size_t>(blocks[k]->hi - blocks[k]->lo) * len;
      run.reserve(bytes);
      for (size_t k = i; k <= j; ++k)
        run.append(blocks[k]->bytes, static_cast<size_t>(blocks[k]->lo) * len,
                   static_cast<size_t>(blocks[k]->hi - blocks[k]->lo) * len);
      file_.write_at(record_offset(blocks[i]->first + blocks[i]->lo), run);
      for (size_t k = i; k <= j; ++k) {
        blocks[k]->lo = blocks[k]->hi = 0;
        --changed_blocks_;
      }
    }
    i = j + 1;
  }
}

void Table::overlay_changed(uint32_t first, std::string& images) const {
  if (changed_blocks_ == 0) return;
  const size_t len = header_.record_length;
  const uint64_t end = first + images.size() / len;
  for (const KeptBlock& b : kept_) {
    if (!b.changed()) continue;
    const uint64_t from = std::max<uint64_t>(first, b.first + b.lo);
    const uint64_t to = std::min<uint64_t>(end, b.first + b.hi);
    if (from < to)
      images.replace(static_cast<size_t>(from - first) * len, static_cast<size_t>(to - from) * len, b.bytes,
                     static_cast<size_t>(from - b.first) * len, static_cast<size_t>(to - from) * len);
  }
}

void Table::keep_written(uint32_t recno, const char* image, size_t len) {
  if (kept_.empty()) return;
  const uint32_t per = records_per_block();
  auto at = kept_at_.find((recno - 1) / per * per + 1);
  if (at == kept_at_.end()) return;
  KeptBlock& b = *at->second;
  if (recno < b.first + b.n) std::memcpy(b.bytes.data() + static_cast<size_t>(recno - b.first) * len, image, len);
}

void Table::forget_kept_from(uint32_t recno) {
  for (KeptBlock& b : kept_)
    if (recno < b.first + b.n) {
      const bool was_changed = b.changed();
      b.n = recno > b.first ? recno - b.first : 0;
      b.bytes.resize(static_cast<size_t>(b.n) * header_.record_length);
      b.hi = std::min(b.hi, b.n);
      if (b.lo >= b.hi) b.lo = b.hi = 0;
      if (was_changed && !b.changed()) --changed_blocks_;
    }
}

void Table::forget_kept() {
  kept_.clear();
  kept_at_.clear();
  changed_blocks_ = 0;
}

size_t Table::kept_bytes() const {
  size_t n = 0;
  for (const KeptBlock& b : kept_) n += b.bytes.size();
  return n;
}

uint32_t Table::read_records(uint32_t first, uint32_t count, std::string& images) {
  if (first == 0 || count == 0) return 0;
  if (!tail_.empty() && static_cast<uint64_t>(first) + count - 1 >= tail_first_ && first <= count_) {
    // Records up to the held ones from the file, the rest from memory.
    const size_t len = header_.record_length;
    images.clear();
    if (first < tail_first_) {
      images = file_.read_at(record_offset(first), static_cast<size_t>(tail_first_ - first) * len);
      if (images.size() != static_cast<size_t>(tail_first_ - first) * len)
        return static_cast<uint32_t>(images.size() / len);
    }
    uint32_t from = std::max(first, tail_first_);
    uint32_t to = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(first) + count - 1, count_));
    images.append(tail_, static_cast<size_t>(from - tail_first_) * len, static_cast<size_t>(to - from + 1) * len);
    overlay_changed(first, images);
    return static_cast<uint32_t>(images.size() / len);
  }
  images = file_.read_at(record_offset(first), static_cast<size_t>(count) * header_.record_length);
  images.resize(images.size() / header_.record_length * header_.record_length);
  overlay_changed(first, images);
  return static_cast<uint32_t>(images.size() / header_.record_length);
}

void Table::write_record(uint32_t recno, const std::string& image) {
  if (read_only_) throw DbfError("La tabla " + path_ + " está abierta solo para lectura");
  if (image.size() != header_.record_length || recno == 0 || recno > count_)
    throw DbfError("Escritura de registro inválida en " + path_);
  char* kept = nullptr;
  if (in_tail(recno)) {
    tail_.replace(static_cast<size_t>(recno - tail_first_) * header_.record_length, image.size(), image);
  } else if (holds_writes() && (kept = kept_record(recno)) != nullptr) {
    // Held in its block (now the first kept) until write_tail().
    std::memcpy(kept, image.data(), image.size());
    KeptBlock& b = kept_.front();
    const uint32_t at = recno - b.first;
    if (!b.changed()) {
      b.lo = at;
      b.hi = at + 1;
      ++changed_blocks_;
    } else {
      b.lo = std::min(b.lo, at);
      b.hi = std::max(b.hi, at + 1);
    }
  } else if (blank_follows_ && header_depth_ > 0 && shared_ && recno == count_) {
    // The append that follows under the same header lock counts the
    // record after this one: its blank goes in the same write. Until
    // counted it lies past the count, where a kill leaves it unused.
    // Gathered in a buffer kept from one append to the next.
    std::string& bytes = append_out_;
    bytes.assign(image);
    bytes.append(header_.record_length, kBlankByte);  // blank_record(), without a copy
    bytes += '\x1A';
    file_.write_at(record_offset(recno), bytes);
    blank_written_ = recno + 1;
  } else {
    if (!store_record_mapped(recno, image)) file_.write_at(record_offset(recno), image);
    keep_written(recno, image.data(), image.size());
  }
  dirty_date_ = true;
}

bool Table::store_record_mapped(uint32_t recno, const std::string& image) {
  if (!shared_ || read_only_) return false;
  const uint64_t off = record_offset(recno);
  if (!data_map_.covers(off, image.size())) return false;
  file_.before_mapped_write(off, image.size());
  return data_map_.store(static_cast<size_t>(off), image.data(), image.size());
}

// The header lock for KeysMark and HeaderHold, which nest: the outermost
// takes it (and forgets which marked record it saw owned under it).
void Table::enter_header() {
  if (header_depth_ == 0) {
    if (!xb::wait_lock_range(file_.fd(), kHeaderLockOffset, 1, true))
      throw DbfError("No se puede bloquear la cabecera de " + path_);
    owned_seen_ = 0;
  }
  ++header_depth_;
}

Table::KeysMark::KeysMark(Table& t, const KeyRepair& repair, Appended appended_by) : t_(t) {
  if (!t_.shared_) {
    // Nobody else writes the file: its mark is read once, and what it
    // names is repaired then (a writer that died before this open, or a
    // keyed write of this one that failed).
    if (!t_.mark_known_) {
      MarkRange m = t_.read_mark();
      if (m.first != 0 && m.last == 0) m.last = m.first;
      t_.mark_ = m;
      t_.mark_known_ = true;
      t_.repair_marked(m, repair);
      if (const uint32_t appended = t_.read_appended_mark(); appended != 0 && repair)
        t_.settle_appended(appended, repair);
    }
    return;
  }
  // Under a hold nobody else writes: what was marked was repaired when the
  // hold began, and the hold's own mark waits for its write-back.
  if (t_.holding_) return;
  t_.enter_header();
  locked_ = true;
  try {
    // The count bounds the repairs and the appended mark here; its size
    // check waits for the next append or refresh, which writes or reads
    // past what this open has seen. A record a damaged count names beyond
    // the data reads as missing meanwhile, and a repair skips it.
    std::string h = t_.read_count_and_marks();
    t_.take_count(le32_of(h), false);
    MarkRange m{le32_of(h.substr(12)), le32_of(h.substr(16))};
    if (m.first != 0) {
      t_.repair_marked(m, repair);
      t_.write_keys_mark({});
    }
    if (const uint32_t appended = le32_of(h.substr(20)); appended != 0 && repair && appended_by == Appended::Settle)
      t_.settle_appended(appended, repair);
  } catch (...) {
    if (--t_.header_depth_ == 0) xb::unlock_range(t_.file_.fd(), kHeaderLockOffset, 1);
    throw;
  }
}

Table::KeysMark::~KeysMark() {
  if (locked_ && --t_.header_depth_ == 0) xb::unlock_range(t_.file_.fd(), kHeaderLockOffset, 1);
}

Table::HeaderHold::HeaderHold(Table& t) : t_(t) {
  if (!t_.shared_ || t_.read_only_ || t_.holding_) return;
  t_.enter_header();
  locked_ = true;
  t_.blank_follows_ = true;
  t_.blank_written_ = 0;
}

Table::HeaderHold::~HeaderHold() {
  if (!locked_) return;
  t_.blank_follows_ = false;
  t_.blank_written_ = 0;
  if (--t_.header_depth_ != 0) return;
  if (!records_too_) {
    xb::unlock_range(t_.file_.fd(), kHeaderLockOffset, 1);
    return;
  }
  // The header's byte lies just before record 1's: one range gives back
  // the header and the records given back, when the one kept (an
  // append's, the last record) lies above them all.
  const int fd = t_.file_.fd();
  const uint32_t high = released_high_;
  if (t_.locks_.empty() || *t_.locks_.begin() > high) {
    xb::unlock_range(fd, kHeaderLockOffset, int64_t{high} + 1);
    return;
  }
  xb::unlock_range(fd, kHeaderLockOffset, 1);
  uint32_t from = 1;
  for (uint32_t r : t_.locks_) {
    if (r > high) break;
    if (r > from) xb::unlock_range(fd, record_lock_offset(from), r - from);
    from = r + 1;
  }
  if (from <= high) xb::unlock_range(fd, record_lock_offset(from), int64_t{high} - from + 1);
}

void Table::HeaderHold::give_back_records() {
  if (!locked_ || t_.header_depth_ != 1 || t_.file_locked_) {
    t_.unlock_all();
    return;
  }
  t_.end_hold(false);
  released_high_ = t_.locks_.empty() ? 0 : *t_.locks_.rbegin();
  t_.locks_.clear();
  records_too_ = true;
}

void Table::repair_marked(MarkRange m, const KeyRepair& repair) {
  if (m.first == 0 || !repair) return;
  // A mark through the end also covers keys of records that never reached
  // the count: the repair drops those.
  // So does a mark reaching past the count: a record taken back
  // (drop_last) whose keys the bags had not yet written out when the count
  // went down.
  if (m.last == kMarkThroughEnd || std::max(m.first, m.last) > count_) {
    repair(m.first, kMarkThroughEnd);
    return;
  }
  uint32_t last = m.last == 0 ? m.first : std::min(m.last, count_);
  repair(m.first, std::max(last, m.first));
}

Table::MarkRange Table::read_mark() {
  std::string m = file_.read_at(kKeysMarkOffset, 8);
  if (m.size() < 8) return {};
  return {le32_of(m), le32_of(m.substr(4))};
}

bool Table::mapped_u32(uint64_t offset, uint32_t& v) {
  if (!shared_) return false;
  if (!head_map_.mapped() && !head_map_tried_) {
    head_map_tried_ = true;
    // Writable opens store the count and the marks through it too (each
    // store is in the page cache, as a write() is, once it retires).
    constexpr size_t kMapped = kAppendedMarkOffset + 4;
    if (read_only_)
      head_map_.map_read(file_.fd(), kMapped);
    else
      head_map_.map(file_.fd(), kMapped);
  }
  if (!head_map_.mapped()) return false;
  if (head_map_.load_le32(offset, v)) return true;
  // The file was cut short under the mapping (another program): from now
  // on this open reads the header from the file, which reports the damage.
  head_map_.reset();
  return false;
}

bool Table::store_mapped_u32(uint64_t offset, uint32_t v) {
  uint32_t now = 0;
  if (read_only_ || !mapped_u32(offset, now)) return false;
  file_.before_mapped_write(offset, 4);
  return head_map_.store_le32(offset, v);
}

bool Table::holds_byte_at(uint64_t offset) {
  if (!shared_ || data_map_refused_) return false;
  if (!data_map_.covers(offset, 1)) {
    // A window from the page of `offset` on: appends look further in as
    // the file grows, and map it again only once it has grown past the
    // window; the pages looked at stay few.
    static const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    constexpr uint64_t kWindow = uint64_t{1} << 20;
    if (!data_map_.map_at(file_.fd(), offset / page * page, kWindow, !read_only_)) {
      data_map_refused_ = true;
      return false;
    }
  }
  // A byte the file does not hold reads as zero (in its last page) or
  // not at all.
  char c = 0;
  return data_map_.load(static_cast<size_t>(offset), &c, 1) && c != 0;
}

void Table::write_header_u32(uint64_t offset, uint32_t v) {
  if (offset + 4 <= sizeof head_) put_le32(head_ + offset, v);
  if (store_mapped_u32(offset, v)) return;
  char b[4];
  put_le32(b, v);
  file_.write_at(offset, b, 4);
}

bool Table::no_mark_mapped() {
  uint32_t first = 0;
  return mapped_u32(kKeysMarkOffset, first) && first == 0;
}

uint32_t Table::read_appended_mark() {
  uint32_t a = 0;
  if (mapped_u32(kAppendedMarkOffset, a)) return a;
  std::string m = file_.read_at(kAppendedMarkOffset, 4);
  return m.size() < 4 ? 0 : le32_of(m);
}

bool Table::owned_by_other(uint32_t recno) {
  if (header_depth_ > 0 && recno == owned_seen_) return true;
  const bool owned = xb::range_locked_by_other(file_.fd(), record_lock_offset(recno), 1);
  if (owned && header_depth_ > 0) owned_seen_ = recno;
  return owned;
}

std::pair<uint32_t, uint32_t> Table::unrepaired_records() {
  if (!read_only_) return {0, 0};
  if (unrepaired_) return *unrepaired_;
  uint32_t count = count_;
  if (shared_) mapped_u32(kRecordCountOffset, count);
  uint32_t lo = 0, hi = 0;
  if (!no_mark_mapped()) {
    const MarkRange m = read_mark();
    if (m.first != 0) {
      lo = m.first;
      hi = m.last == 0 ? m.first : m.last;
    }
  }
  const uint32_t a = read_appended_mark();
  if (a != 0 && a <= count) {
    lo = lo == 0 ? a : std::min(lo, a);
    hi = std::max(hi, count);
  }
  hi = std::min(hi, count);
  std::pair<uint32_t, uint32_t> out{0, 0};
  if (lo != 0 && lo <= hi) out = {lo, hi};
  if (!shared_) unrepaired_ = out;
  return out;
}

bool Table::appended_unowned() {
  if (!shared_ || read_only_) return false;
  const uint32_t a = read_appended_mark();
  if (a == 0) return false;
  // A mark past the count (an unlocked flush's) names no record yet.
  uint32_t count = 0;
  if (mapped_u32(kRecordCountOffset, count) && a > count) return false;
  return !owned_by_other(a);
}

uint32_t Table::settle_appended(uint32_t from, const KeyRepair& repair) {
  // An appended record nobody owns had its appender die or finish: adding
  // its keys is all it can need. One still owned (by another process or
  // by this open, whose flush keys it) is left to its appender, and so is
  // every record after it.
  const uint32_t end = on_disk_count();
  uint32_t a = from;
  for (; a <= end; ++a) {
    if (shared_ && (locks_.count(a) || owned_by_other(a))) break;
    repair(a, kAppendedRecord);
  }
  if (a > end) a = 0;
  // An exclusive open holds the keys it just added back until its bags
  // write their pages: its keys mark covers those records until then
  // (keys_written_back), before the appended mark lets them go.
  if (!shared_ && a != from) {
    const bool wider_below = widen_mark(from);
    const bool wider_above = widen_mark(a == 0 ? end : a - 1);
    if (wider_below || wider_above) write_keys_mark(mark_);
  }
  if (a != from) write_appended_mark(a);
  return a;
}

uint32_t Table::append_keys_later(const std::string& image, const KeyRepair& repair) {
  if (read_only_) throw DbfError("La tabla " + path_ + " está abierta solo para lectura");
  if (image.size() != header_.record_length) throw DbfError("Imagen de registro inválida en " + path_);
  HeaderLock lock(file_, header_depth_ == 0);
  std::string h = read_count_and_marks();
  others_appending_ = le32_of(h) != count_;
  take_count(le32_of(h));
  if (MarkRange m{le32_of(h.substr(12)), le32_of(h.substr(16))}; m.first != 0) {
    // A keyed writer died: its record comes right first, as for any
    // keyed write.
    repair_marked(m, repair);
    write_keys_mark({});
    std::memset(h.data() + 12, 0, 8);
  }
  const uint32_t n = count_ + 1;
  if (!lock_record(n)) return 0;
  // The record, then the count with the appended mark over it in one
  // write: a record in the count always lies under the mark until its
  // keys are in. A mark left past the count (a failed append) starts anew.
  uint32_t appended = le32_of(h.substr(20));
  if (appended == 0 || appended > n) appended = n;
  const uint32_t was_appended = le32_of(h.substr(20));
  try {
    // A blank the flush before wrote along with its record (HeaderHold)
    // is already there.
    if (blank_written_ != n || image != blank_record()) {
      std::string bytes = image;
      bytes += '\x1A';
      file_.write_at(record_offset(n), bytes);
    }
    blank_written_ = 0;
    uint32_t now = 0;
    if (mapped_u32(kRecordCountOffset, now)) {
      // Through the mapping, the mark first: killed before the count, it
      // lies past the count, which the next append or settle starts anew.
      if (appended != was_appended) write_header_u32(kAppendedMarkOffset, appended);
      try {
        write_header_u32(kRecordCountOffset, n);
      } catch (const DbfError&) {
        if (appended != was_appended) write_header_u32(kAppendedMarkOffset, was_appended);
        throw;
      }
    } else {
      // The mark first, as through the mapping (and so no torn write can
      // show the record counted without it).
      if (appended != was_appended) write_header_u32(kAppendedMarkOffset, appended);
      try {
        write_count(n);
      } catch (const DbfError&) {
        if (appended != was_appended) write_header_u32(kAppendedMarkOffset, was_appended);
        throw;
      }
    }
  } catch (const DbfError&) {
    unlock_record(n);
    throw;
  }
  put_le32(head_ + kRecordCountOffset, n);
  count_ = n;
  dirty_date_ = true;
  return n;
}

std::string Table::read_count_and_marks() {
  // From the mapped header (under the header lock it is the file's own),
  // else in one read.
  std::string h(head_ + kRecordCountOffset, head_ + sizeof head_);
  h.resize(24);
  bool mapped = true;
  for (uint64_t off : {kRecordCountOffset, kKeysMarkOffset, kKeysMarkOffset + 4, kAppendedMarkOffset}) {
    uint32_t v = 0;
    mapped = mapped && mapped_u32(off, v);
    put_le32(h.data() + (off - kRecordCountOffset), v);
  }
  if (!mapped) h = file_.read_at(kRecordCountOffset, 24);
  if (h.size() < 24) throw DbfError("Archivo DBF truncado: " + path_);
  return h;
}

Table::Settle Table::appended_to_settle(uint32_t own, const std::function<bool(uint32_t)>& noted) {
  Settle out;
  const uint32_t a = read_appended_mark();
  if (a == 0) return out;
  // Without the header lock the count is read as it stands: every record
  // it covers is written, and appends after it lie past it.
  const bool header_held = header_depth_ > 0;
  if (uint32_t now = 0; !header_held && mapped_u32(kRecordCountOffset, now) && now > count_) take_count(now, false);
  const uint32_t count = count_;
  // A bounded share of others' records per flush: the mark moves on at
  // each, so none waits long.
  constexpr size_t kMaxSettled = 64;
  for (uint32_t r = a; r <= count && out.passed.size() < kMaxSettled; ++r) {
    if (r == own) continue;
    if (!noted(r)) {
      // Owned or not, the unlocked scan ends here; who owns it is asked
      // once the bags are given back (appended_stuck_at).
      if (!header_held) {
        out.stopped_at = r;
        break;
      }
      if (owned_by_other(r)) break;
      out.to_key.push_back(r);
    }
    out.passed.push_back(r);
  }
  return out;
}

void Table::appended_keyed(uint32_t own, const std::vector<uint32_t>& settled) {
  const uint32_t a = read_appended_mark();
  if (a == 0) return;
  const uint32_t count = count_;
  uint32_t to = a;
  while (to <= count && (to == own || std::binary_search(settled.begin(), settled.end(), to))) ++to;
  if (to > count && header_depth_ > 0) to = 0;
  if (to != a) write_appended_mark(to);
}

void Table::settle_spent_appended_mark() {
  // Two loads from the mapped header say whether there is anything to do.
  uint32_t a = 0, count = 0;
  if (!flushes_unlocked() || !mapped_u32(kAppendedMarkOffset, a) || !mapped_u32(kRecordCountOffset, count) ||
      a <= count)
    return;
  HeaderLock lock(file_, true, HeaderLock::Take::Try);
  if (!lock.held()) return;
  const std::string h = read_count_and_marks();
  if (le32_of(h.substr(20)) > le32_of(h)) write_appended_mark(0);
}

bool Table::appended_stuck_at(uint32_t r) {
  // The mark read before and after the question: an appender that
  // finishes moves the mark past its record before it gives its lock back.
  return read_appended_mark() == r && !owned_by_other(r) && read_appended_mark() == r;
}

void Table::write_appended_mark(uint32_t first) { write_header_u32(kAppendedMarkOffset, first); }

uint32_t Table::keys_mark() {
  if (no_mark_mapped()) return 0;
  return read_mark().first;
}

bool Table::whole_table_marked() {
  if (no_mark_mapped()) return false;
  const MarkRange m = read_mark();
  return m.first == kWholeTable.first && m.last == kWholeTable.last;
}

void Table::keys_written_back() {
  if (shared_ || !mark_known_ || mark_.first == 0) return;
  write_keys_mark({});
  mark_ = {};
}

void Table::KeysMark::mark(uint32_t recno) {
  if (!t_.shared_) {
    bool wider = t_.widen_mark(recno);
    // A held record write widens the mark over its whole kept block, so
    // that a run of writes there rewrites the mark once.
    if (wider && t_.holds_writes() && recno <= t_.on_disk_count()) {
      const uint32_t per = t_.records_per_block();
      const uint32_t first = (recno - 1) / per * per + 1;
      t_.widen_mark(first);
      t_.widen_mark(std::min(first + per - 1, t_.on_disk_count()));
    }
    if (wider) t_.write_keys_mark(t_.mark_);
    return;
  }
  // A hold's mark reaches the file with its count (write_tail()).
  if (t_.holding_) {
    t_.widen_mark(recno);
    return;
  }
  t_.write_keys_mark({recno, 0});
}

void Table::KeysMark::done() {
  // An exclusive open's mark stays until its bags have written their pages.
  if (t_.shared_ && !t_.holding_) t_.write_keys_mark({});
}

bool Table::widen_mark(uint32_t recno) {
  // A record past the count is an append: the mark then covers every record
  // from its first on, so that further appends need no rewrite of it.
  uint32_t last = recno > count_ ? kMarkThroughEnd : recno;
  if (mark_.first == 0) {
    mark_ = {recno, last};
    return true;
  }
  bool wider = false;
  if (recno < mark_.first) {
    mark_.first = recno;
    wider = true;
  }
  if (mark_.last != kMarkThroughEnd && recno > mark_.last) {
    mark_.last = last;
    wider = true;
  }
  return wider;
}

void Table::write_keys_mark(MarkRange m) {
  if (uint32_t now = 0; shared_ && !read_only_ && mapped_u32(kKeysMarkOffset, now)) {
    // One word at a time (a shared open's mark only comes and goes: none,
    // one record or a hold's range, then none again). `first` says whether
    // there is a mark, so it goes in after `last` and out before it: a
    // kill between the two leaves no mark, or the whole one.
    if (m.first != 0) {
      write_header_u32(kKeysMarkOffset + 4, m.last);
      write_header_u32(kKeysMarkOffset, m.first);
    } else {
      write_header_u32(kKeysMarkOffset, 0);
      write_header_u32(kKeysMarkOffset + 4, m.last);
    }
    return;
  }
  put_le32(head_ + kKeysMarkOffset, m.first);
  put_le32(head_ + kKeysMarkOffset + 4, m.last);
  file_.write_at(kKeysMarkOffset, head_ + kKeysMarkOffset, 8);
}

uint32_t Table::append(const std::string& image, const std::function<void(uint32_t)>& index, const KeyRepair& repair) {
  if (read_only_) throw DbfError("La tabla " + path_ + " está abierta solo para lectura");
  if (image.size() != header_.record_length) throw DbfError("Imagen de registro inválida en " + path_);
  std::optional<KeysMark> keyed;
  std::optional<HeaderLock> plain;
  // A keyed write's mark reads the count; an exclusive open's count is the
  // one it last wrote.
  if (index) {
    keyed.emplace(*this, repair);
    take_count(count_);  // the append writes past it
  } else {
    plain.emplace(file_, shared_ && !holding_ && header_depth_ == 0);
    if (shared_ && !holding_) refresh_count();
  }
  if (hold_appends_ && (!shared_ || holding_)) return append_held(image, keyed ? &*keyed : nullptr, index);
  uint32_t n = count_ + 1;
  if (!lock_record(n)) return 0;
  // Record, then count and mark in one write, keys, unmark. A record past
  // the count is seen by nobody, so it needs no mark before the count. A
  // write that fails (a full disk) takes the record back out of the count,
  // so the append leaves the files as they were; if even that fails the
  // mark stays for the next writer.
  bool indexed = false;
  try {
    std::string bytes = image;
    bytes += '\x1A';
    file_.write_at(record_offset(n), bytes);
    keep_written(n, image.data(), image.size());
    if (!keyed)
      write_count(n);
    else if (shared_)
      write_count_and_mark(n, {n, 0});
    else if (widen_mark(n))
      write_count_and_mark(n, mark_);
    else
      write_count(n);
    dirty_date_ = true;
    if (keyed) {
      if (FaultInjection* faults = fault_injection()) faults->record_before_keys();
      index(n);
      indexed = true;
      keyed->done();
    }
  } catch (const DbfError&) {
    // Once its keys are in, the record stays: record and keys agree.
    if (indexed) throw;
    unlock_record(n);
    forget_kept_from(n);
    try {
      if (count_ == n) write_count(n - 1);
      if (keyed) keyed->done();
    } catch (const DbfError&) {
    }
    throw;
  }
  return n;
}

uint32_t Table::append_held(const std::string& image, KeysMark* keyed, const std::function<void(uint32_t)>& index) {
  const uint32_t n = count_ + 1;
  // A held append is made under the file lock: no one else locks records.
  if (!lock_record(n)) throw DbfError("No se pudo bloquear el registro nuevo de " + path_);
  // The mark reaches the file before any bag page could hold the keys
  // (a hold's goes with the count: its bags write after that).
  if (keyed && widen_mark(n) && !shared_) write_keys_mark(mark_);
  if (tail_.empty()) tail_first_ = n;
  tail_ += image;
  count_ = n;
  dirty_date_ = true;
  if (keyed) {
    try {
      index(n);
    } catch (const DbfError&) {
      tail_.resize(tail_.size() - header_.record_length);
      count_ = n - 1;
      if (tail_.empty()) tail_first_ = 0;
      unlock_record(n);
      throw;
    }
  }
  // A hold's records wait for its work area, which writes its bags too.
  if (!shared_ && tail_.size() >= (size_t{1} << 20)) write_tail();
  return n;
}

void Table::write_tail() {
  write_changed();
  if (tail_.empty()) return;
  // A hold writes under the header lock, kept until end_hold(), so that no
  // other process reads the count and mark or repairs before its bags have
  // written.
  const bool take = shared_ && !header_held_;
  if (take && !xb::wait_lock_range(file_.fd(), kHeaderLockOffset, 1, true))
    throw DbfError("No se puede bloquear la cabecera de " + path_);
  try {
    // The records, then the count that makes them visible (in a hold with
    // the mark over them, in one write: their keys are not in the bags yet).
    std::string bytes = tail_;
    bytes += '\x1A';
    file_.write_at(record_offset(tail_first_), bytes);
    for (uint32_t r = tail_first_; r <= count_; ++r)
      keep_written(r, tail_.data() + static_cast<size_t>(r - tail_first_) * header_.record_length,
                   header_.record_length);
    if (shared_)
      write_count_and_mark(count_, mark_);
    else
      write_count(count_);
  } catch (...) {
    if (take) xb::unlock_range(file_.fd(), kHeaderLockOffset, 1);
    // An exclusive open's held appends failed with this write, and were
    // told so: they are given up, as a failed shared append's record is,
    // so that no later write (the close's) brings them in after all. The
    // count on the disk is still the one before them. A hold's are dropped
    // by end_hold().
    if (!shared_) {
      for (uint32_t r = tail_first_; r <= count_; ++r) unlock_record(r);
      count_ = tail_first_ - 1;
      put_le32(head_ + kRecordCountOffset, count_);
      tail_.clear();
      tail_first_ = 0;
    }
    throw;
  }
  header_held_ = header_held_ || take;
  tail_.clear();
  tail_first_ = 0;
}

void Table::begin_hold(const KeyRepair& repair) {
  if (!shared_ || read_only_ || !hold_appends_ || !file_locked_ || holding_) return;
  // The count as it stands now stays until the hold ends: nobody else can
  // append while the file lock is held.
  if (repair) {
    KeysMark settle(*this, repair);
    take_count(count_);  // the hold's appends write past it
  } else {
    HeaderLock lock(file_, true);
    refresh_count();
  }
  mark_ = {};
  hold_count_ = count_;
  holding_ = true;
}

void Table::end_hold(bool keys_written, bool keep_mark) {
  if (!holding_) return;
  holding_ = false;
  const MarkRange m = mark_;
  mark_ = {};
  if (!keys_written) {
    // The held records are dropped, as a failed append's record is: the
    // count goes back (if it was written) to what it was before the hold.
    tail_.clear();
    tail_first_ = 0;
    if (!header_held_) {
      count_ = hold_count_;
      put_le32(head_ + kRecordCountOffset, count_);
      return;
    }
  }
  if (!header_held_) return;
  header_held_ = false;
  try {
    if (keys_written) {
      if (m.first != 0) write_keys_mark({});
    } else {
      // Their keys are not in the bags or, when only some bags wrote,
      // dropped by the repair the mark calls for. If even this write
      // fails, the records stay counted under the mark for the next writer.
      write_count_and_mark(hold_count_, keep_mark ? m : MarkRange{});
    }
  } catch (...) {
    xb::unlock_range(file_.fd(), kHeaderLockOffset, 1);
    throw;
  }
  xb::unlock_range(file_.fd(), kHeaderLockOffset, 1);
}

bool Table::drop_last(uint32_t n, const std::function<void(uint32_t)>& unindex, const KeyRepair& repair) {
  if (read_only_) throw DbfError("La tabla " + path_ + " está abierta solo para lectura");
  // Under the header lock nobody else appends, so the record this open
  // appended and still holds by its lock can go while it is the last one.
  if (shared_ && !file_locked_ && !record_locked(n)) throw DbfError("Retirar un registro requiere el bloqueo de " + path_);
  std::optional<KeysMark> keyed;
  std::optional<HeaderLock> plain;
  if (in_tail(n) && n == count_) {
    // Still in memory (a failed append's): nobody has seen it.
    if (unindex) {
      keyed.emplace(*this, repair);
      keyed->mark(n);
      unindex(n);
    }
    tail_.resize(tail_.size() - header_.record_length);
    count_ = n - 1;
    if (tail_.empty()) tail_first_ = 0;
    unlock_record(n);
    if (keyed) keyed->done();
    return true;
  }
  // Records an exclusive open holds back reach the file first, so the
  // count and the truncation below speak of the records on disk.
  write_tail();
  if (unindex) keyed.emplace(*this, repair); else plain.emplace(file_, true);
  if (n == 0 || refresh_count() != n) return false;
  // Mark, keys out, count, unmark. Until the count shrinks a failed write
  // (a full disk) puts the keys back, so the record stays whole; if even
  // that fails the mark stays for the next writer.
  try {
    if (keyed) {
      keyed->mark(n);
      unindex(n);
    }
    write_count(n - 1);
  } catch (const DbfError&) {
    if (keyed) {
      try {
        repair(n, n);
        keyed->done();
      } catch (const DbfError&) {
      }
    }
    throw;
  }
  unlock_record(n);
  forget_kept_from(n);
  dirty_date_ = true;
  // The record is gone from here on: what fails now leaves only bytes
  // past the count, or a mark past it, whose repair drops any key of it
  // the bags still hold (an exclusive open's bags write theirs later).
  blank_written_ = 0;
  file_.truncate(record_offset(n));
  file_.write_at(record_offset(n), std::string("\x1A"));
  if (keyed) keyed->done();
  return true;
}

void Table::write_count(uint32_t n) {
  put_le32(head_ + kRecordCountOffset, n);
  file_.write_at(kRecordCountOffset, head_ + kRecordCountOffset, 4);
  count_ = n;
}

void Table::write_count_and_mark(uint32_t n, MarkRange m) {
  // Apart, in the order that never shows a counted record outside the mark
  // meant to cover it, whatever reaches the disk of a write torn by a power
  // cut: a mark goes in before the count that grows under it, and goes
  // out after the count that shrinks from under it.
  if (m.first != 0) {
    write_keys_mark(m);
    write_count(n);
  } else {
    write_count(n);
    write_keys_mark(m);
  }
}

bool Table::lock_record(uint32_t recno) {
  if (recno == 0) return false;
  if (locks_.count(recno)) return true;
  // An exclusive open has the file to itself: its locks need no calls.
  if (!read_only_ && !file_locked_ && shared_ &&
      !xb::try_lock_range(file_.fd(), record_lock_offset(recno), 1, true))
    return false;
  locks_.insert(recno);
  return true;
}

void Table::unlock_record(uint32_t recno) {
  if (!locks_.erase(recno)) return;
  // Inside a file lock the byte belongs to the file lock's range: leave it.
  if (!read_only_ && !file_locked_ && shared_) xb::unlock_range(file_.fd(), record_lock_offset(recno), 1);
}

bool Table::lock_file() {
  if (file_locked_) return true;
  if (!read_only_ && shared_ && !xb::try_lock_range(file_.fd(), record_lock_offset(1), kMaxRecords, true))
    return false;
  file_locked_ = true;
  return true;
}

void Table::unlock_all() {
  // The work area writes a hold back before it gives the lock up; one
  // left over is dropped, its keys never having reached the bags.
  end_hold(false);
  if (!read_only_ && shared_ && (file_locked_ || !locks_.empty()))
    xb::unlock_range(file_.fd(), record_lock_offset(1), kMaxRecords);
  file_locked_ = false;
  locks_.clear();
}

bool Table::record_locked(uint32_t recno) const { return file_locked_ || locks_.count(recno) > 0; }

void Table::sync() {
  if (read_only_ || !file_.is_open()) return;
  file_.sync_written();
  if (memo_) memo_->file().sync_written();
}

void Table::flush_header() {
  if (!dirty_date_ || read_only_ || !file_.is_open()) return;
  int y, m, d;
  xb::day_to_ymd(xb::today(), y, m, d);
  char b[3] = {static_cast<char>((y - 1900) & 0xFF), static_cast<char>(m), static_cast<char>(d)};
  file_.write_at(1, b, 3);
  dirty_date_ = false;
}

void Table::zap() {
  if (shared_ || read_only_) throw DbfError("ZAP requiere la tabla abierta en modo exclusivo: " + path_);
  // The bags are rebuilt after a zap; until then their keys name records
  // that are gone, so the mark covers them all (as after a pack).
  tail_.clear();
  tail_first_ = 0;
  forget_kept();
  write_count_and_mark(0, kWholeTable);
  mark_ = kWholeTable;
  mark_known_ = true;
  if (read_appended_mark() != 0) write_appended_mark(0);
  file_.truncate(header_.header_length);
  file_.write_at(header_.header_length, std::string("\x1A"));
  count_ = 0;
  if (memo_) memo_->clear();
  locks_.clear();
  dirty_date_ = true;
}

namespace {

bool memo_field(const FieldDesc& f) { return f.type == 'M' || f.type == 'G' || f.type == 'P'; }

// Removes PACK's work files unless the pack got as far as replacing the
// table.
struct WorkFiles {
  std::vector<std::string> paths;
  bool done = false;
  ~WorkFiles() {
    if (!done)
      for (auto& p : paths) ::unlink(p.c_str());
  }
};

void rename_over(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    int e = errno;
    throw DbfError("No se puede reemplazar " + to + ": " + os_reason(e), e);
  }
}

}  // namespace

std::string pack_work_path(const std::string& path) { return path + ".pack.tmp"; }

void Table::pack() {
  if (shared_ || read_only_) throw DbfError("PACK requiere la tabla abierta en modo exclusivo: " + path_);
  write_tail();
  refresh_count();
  // The kept records go to a new table file, and their memos to a new memo
  // file, that replace the old ones by rename. The memo file is renamed
  // first: from that moment the new table file, complete and synced, is the
  // only one that matches it, and an open that finds it left behind finishes
  // the rename (finish_interrupted_pack). A crash before leaves the old pair
  // whole.
  std::string tmp = pack_work_path(path_);
  WorkFiles work;
  std::unique_ptr<MemoFile> new_memo;
  std::string memo_tmp, memo_path;
  if (memo_) {
    memo_path = memo_->file().path();
    memo_tmp = pack_work_path(memo_path);
    work.paths.push_back(memo_tmp);
    new_memo = header_.memo_kind() == MemoKind::Dbt ? create_dbt(memo_tmp) : create_fpt(memo_tmp, memo_->block_size());
    take_presence(new_memo->file(), false);
  }
  OsFile out;
  work.paths.push_back(tmp);
  if (!out.create(tmp)) {
    int e = errno;
    throw DbfError("No se puede crear " + tmp + ": " + os_reason(e), e);
  }
  take_presence(out, false);
  std::string hb = file_.read_at(0, header_.header_length);
  uint32_t kept = 0;
  std::string rec;
  const size_t batch = 4096;
  std::string buf;
  uint64_t out_pos = header_.header_length;
  for (uint32_t r = 1; r <= count_; ++r) {
    if (!read_record(r, rec)) break;
    if (rec[0] == '*') continue;
    if (new_memo) {
      for (const FieldDesc& f : header_.fields) {
        if (!memo_field(f)) continue;
        uint32_t block = memo_block_of(f, rec.data());
        if (block != 0) set_memo_block(f, rec.data(), new_memo->write(memo_->read(block), 0));
      }
    }
    buf += rec;
    ++kept;
    if (buf.size() >= batch * header_.record_length) {
      out.write_at(out_pos, buf);
      out_pos += buf.size();
      buf.clear();
    }
  }
  buf += '\x1A';
  out.write_at(out_pos, buf);
  put_le32(hb.data() + kRecordCountOffset, kept);
  // The bags still key the old records until the work area has rebuilt
  // them: the new table carries a mark over every record, which goes once
  // they are written (keys_written_back). Killed in between, the next
  // writer or ordered read sets every key right from the new records.
  put_le32(hb.data() + kKeysMarkOffset, kWholeTable.first);
  put_le32(hb.data() + kKeysMarkOffset + 4, kWholeTable.last);
  put_le32(hb.data() + kAppendedMarkOffset, 0);
  out.write_at(0, hb);
  out.sync();
  if (new_memo) {
    new_memo->file().sync();
    rename_over(memo_tmp, memo_path);
    work.paths.erase(work.paths.begin());  // the old memo file is gone: the table must follow
  }
  rename_over(tmp, path_);
  work.done = true;
  // The new files' descriptors already hold the exclusive presence locks.
  out.set_path(path_);
  file_ = std::move(out);
  records_map_.reset();
  if (new_memo) {
    new_memo->file().set_path(memo_path);
    memo_ = std::move(new_memo);
  }
  count_ = kept;
  forget_kept();  // blocks of the old file
  std::memcpy(head_, hb.data(), std::min(hb.size(), sizeof head_));
  mark_ = kWholeTable;
  mark_known_ = true;
  locks_.clear();
  file_locked_ = false;
  dirty_date_ = true;
}

void finish_interrupted_pack(const std::string& path) {
  const std::string tmp = pack_work_path(path);
  const std::string memo_tmps[] = {pack_work_path(memo_path_for(path, MemoKind::Fpt)),
                                   pack_work_path(memo_path_for(path, MemoKind::Dbt))};
  struct stat st {};
  const bool table_left = ::stat(tmp.c_str(), &st) == 0;
  bool memo_left = false;
  for (const std::string& m : memo_tmps) memo_left = memo_left || ::stat(m.c_str(), &st) == 0;
  if (!table_left && !memo_left) return;
  // A pack still running holds the table and its work files; anyone
  // else's are leftovers.
  if (xb::file_in_use(path) || (table_left && xb::file_in_use(tmp))) return;
  MemoKind kind = MemoKind::None;
  if (table_left) {
    OsFile f;
    if (f.open(tmp, true)) {
      std::string first = f.read_at(0, kMinHeader);
      try {
        std::string hb = f.read_at(0, header_length_of(first));
        kind = parse_header(hb, f.size()).memo_kind();
      } catch (const DbfError&) {
        kind = MemoKind::None;  // unfinished: it never got its header
      }
    }
  }
  // The new memo file already replaced the old one: only the new table
  // matches it.
  if (kind != MemoKind::None && ::stat(pack_work_path(memo_path_for(path, kind)).c_str(), &st) != 0) {
    rename_over(tmp, path);
    return;
  }
  // Killed before: the old pair is whole, the work files go (a memo work
  // file too when the table's never got its header, or was not made yet).
  if (table_left) ::unlink(tmp.c_str());
  for (const std::string& m : memo_tmps)
    if (::stat(m.c_str(), &st) == 0 && !xb::file_in_use(m)) ::unlink(m.c_str());
}

}  // namespace dbf
