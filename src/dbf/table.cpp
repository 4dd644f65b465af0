#include "dbf/table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dbf/lock_scheme.h"
#include "xbase/dates.h"
#include "xbase/file_lock.h"

namespace dbf {

namespace {

bool file_exists(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

void put_le32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Holds the header lock for a scope (blocking: it is only ever held for a
// few writes).
class HeaderLock {
 public:
  explicit HeaderLock(OsFile& f, bool active) : f_(f), active_(active) {
    if (active_ && !xb::wait_lock_range(f_.fd(), kHeaderLockOffset, 1, true))
      throw DbfError("No se puede bloquear la cabecera de " + f_.path());
  }
  ~HeaderLock() {
    if (active_) xb::unlock_range(f_.fd(), kHeaderLockOffset, 1);
  }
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
  std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? dbf_path
                                                                                                : dbf_path.substr(0, dot);
  bool upper = dot != std::string::npos && dot + 1 < dbf_path.size() && std::isupper(static_cast<unsigned char>(dbf_path[dot + 1]));
  std::string lo = kind == MemoKind::Dbt ? ".dbt" : ".fpt";
  std::string up = kind == MemoKind::Dbt ? ".DBT" : ".FPT";
  std::string first = stem + (upper ? up : lo), second = stem + (upper ? lo : up);
  if (!file_exists(first) && file_exists(second)) return second;
  return first;
}

Table::~Table() {
  try {
    flush_header();
  } catch (...) {
    // Closing must not throw; the date byte is only cosmetic.
  }
  if (file_.is_open()) unlock_all();
}

void Table::take_presence(OsFile& f, bool shared) {
  if (read_only_ && !shared) shared = true;  // a read-only descriptor can only hold read locks
  if (!xb::try_lock_range(f.fd(), xb::kPresenceLockOffset, 1, !shared))
    throw DbfError("El archivo " + f.path() + " está en uso por otro proceso", kSharingViolation);
}

std::unique_ptr<Table> Table::open(const std::string& path, bool shared, bool read_only) {
  std::unique_ptr<Table> t(new Table());
  t->path_ = path;
  t->shared_ = shared;
  t->read_only_ = read_only;
  if (!t->file_.open(path, read_only)) {
    int e = errno;
    throw DbfError("No se puede abrir " + path + ": " + std::strerror(e), e);
  }
  // A read-only descriptor can only hold a shared presence lock, so a
  // read-only open is always a shared one as far as other processes see.
  t->take_presence(t->file_, shared);
  // The size is taken after the header: another process appends the record
  // before the count, so a count read first never exceeds a size read later.
  std::string first = t->file_.read_at(0, kMinHeader);
  uint16_t hl = header_length_of(first);
  std::string hb = t->file_.read_at(0, hl);
  uint64_t size = t->file_.size();
  t->header_ = parse_header(hb, size);
  t->count_ = t->header_.record_count;
  uint64_t need = t->header_.header_length + static_cast<uint64_t>(t->count_) * t->header_.record_length;
  if (need > size)
    throw DbfError("Archivo DBF truncado: " + path + " declara " + std::to_string(t->count_) +
                   " registros pero el archivo es más corto");
  t->open_memo(shared, read_only);
  return t;
}

void Table::open_memo(bool shared, bool read_only) {
  MemoKind kind = header_.memo_kind();
  if (kind == MemoKind::None) return;
  std::string mp = memo_path_for(path_, kind);
  OsFile f;
  if (!f.open(mp, read_only)) {
    int e = errno;
    throw DbfError("No se puede abrir el archivo de memos " + mp + ": " + std::strerror(e), e);
  }
  take_presence(f, shared);
  memo_ = kind == MemoKind::Dbt ? open_dbt(std::move(f)) : open_fpt(std::move(f));
}

void Table::create(const std::string& path, const std::vector<FieldDesc>& rows) {
  Header h = make_header(rows);
  if (xb::file_in_use(path))
    throw DbfError("El archivo " + path + " está en uso por otro proceso", kSharingViolation);
  OsFile f;
  if (!f.create(path)) {
    int e = errno;
    throw DbfError("No se puede crear " + path + ": " + std::strerror(e), e);
  }
  if (h.memo_kind() != MemoKind::None) {
    std::string mp = memo_path_for(path, h.memo_kind());
    if (h.memo_kind() == MemoKind::Dbt) create_dbt(mp); else create_fpt(mp);
  }
  std::string bytes = header_bytes(h);
  bytes += '\x1A';
  f.write_at(0, bytes);
}

uint32_t Table::refresh_count() {
  std::string c = file_.read_at(kRecordCountOffset, 4);
  if (c.size() < 4) throw DbfError("Archivo DBF truncado: " + path_);
  const auto* u = reinterpret_cast<const unsigned char*>(c.data());
  uint32_t n = u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
  // Another process may have died between extending the file and writing
  // the count, never the other way round; a count past the data is corrupt.
  uint64_t size = file_.size();
  if (header_.header_length + static_cast<uint64_t>(n) * header_.record_length > size)
    throw DbfError("Archivo DBF dañado: el número de registros excede el archivo " + path_);
  count_ = n;
  return n;
}

std::string Table::blank_record() const { return std::string(header_.record_length, ' '); }

bool Table::read_record(uint32_t recno, std::string& image) {
  if (recno == 0) return false;
  image = file_.read_at(record_offset(recno), header_.record_length);
  if (image.size() != header_.record_length) {
    image = blank_record();
    return false;
  }
  return true;
}

uint32_t Table::read_records(uint32_t first, uint32_t count, std::string& images) {
  if (first == 0 || count == 0) return 0;
  images = file_.read_at(record_offset(first), static_cast<size_t>(count) * header_.record_length);
  return static_cast<uint32_t>(images.size() / header_.record_length);
}

void Table::write_record(uint32_t recno, const std::string& image) {
  if (read_only_) throw DbfError("La tabla " + path_ + " está abierta solo para lectura");
  if (image.size() != header_.record_length || recno == 0 || recno > count_)
    throw DbfError("Escritura de registro inválida en " + path_);
  file_.write_at(record_offset(recno), image);
  dirty_date_ = true;
}

uint32_t Table::append(const std::string& image) {
  if (read_only_) throw DbfError("La tabla " + path_ + " está abierta solo para lectura");
  if (image.size() != header_.record_length) throw DbfError("Imagen de registro inválida en " + path_);
  HeaderLock hl(file_, true);
  uint32_t n = refresh_count() + 1;
  if (!lock_record(n)) return 0;
  // Record first, then the count that makes it visible.
  std::string bytes = image;
  bytes += '\x1A';
  file_.write_at(record_offset(n), bytes);
  char c[4];
  put_le32(c, n);
  file_.write_at(kRecordCountOffset, c, 4);
  count_ = n;
  dirty_date_ = true;
  return n;
}

bool Table::lock_record(uint32_t recno) {
  if (recno == 0) return false;
  if (locks_.count(recno)) return true;
  if (!read_only_ && !file_locked_ &&
      !xb::try_lock_range(file_.fd(), record_lock_offset(recno), 1, true))
    return false;
  locks_.insert(recno);
  return true;
}

void Table::unlock_record(uint32_t recno) {
  if (!locks_.erase(recno)) return;
  // Inside a file lock the byte belongs to the file lock's range: leave it.
  if (!read_only_ && !file_locked_) xb::unlock_range(file_.fd(), record_lock_offset(recno), 1);
}

bool Table::lock_file() {
  if (file_locked_) return true;
  if (!read_only_ && !xb::try_lock_range(file_.fd(), record_lock_offset(1), kMaxRecords, true)) return false;
  file_locked_ = true;
  return true;
}

void Table::unlock_all() {
  if (!read_only_ && (file_locked_ || !locks_.empty()))
    xb::unlock_range(file_.fd(), record_lock_offset(1), kMaxRecords);
  file_locked_ = false;
  locks_.clear();
}

bool Table::record_locked(uint32_t recno) const { return file_locked_ || locks_.count(recno) > 0; }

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
  char c[4] = {0, 0, 0, 0};
  file_.write_at(kRecordCountOffset, c, 4);
  file_.truncate(header_.header_length);
  file_.write_at(header_.header_length, std::string("\x1A"));
  count_ = 0;
  if (memo_) memo_->clear();
  locks_.clear();
  dirty_date_ = true;
}

void Table::pack() {
  if (shared_ || read_only_) throw DbfError("PACK requiere la tabla abierta en modo exclusivo: " + path_);
  refresh_count();
  // The kept records go to a new file that replaces the table by rename, so
  // a process killed in the middle leaves the old table intact.
  std::string tmp = path_ + ".pack.tmp";
  OsFile out;
  if (!out.create(tmp)) throw DbfError("No se puede crear " + tmp);
  if (!xb::try_lock_range(out.fd(), xb::kPresenceLockOffset, 1, true))
    throw DbfError("No se puede bloquear " + tmp);
  Header h = header_;
  std::string hb = file_.read_at(0, header_.header_length);
  uint32_t kept = 0;
  std::string rec;
  const size_t batch = 4096;
  std::string buf;
  uint64_t out_pos = header_.header_length;
  for (uint32_t r = 1; r <= count_; ++r) {
    if (!read_record(r, rec)) break;
    if (rec[0] == '*') continue;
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
  out.write_at(0, hb);
  if (::rename(tmp.c_str(), path_.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    throw DbfError("No se puede reemplazar " + path_ + ": " + std::strerror(e), e);
  }
  // The new file's descriptor already holds the exclusive presence lock.
  out.set_path(path_);
  file_ = std::move(out);
  count_ = kept;
  locks_.clear();
  file_locked_ = false;
  dirty_date_ = true;
}

}  // namespace dbf
