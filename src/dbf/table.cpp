#include "dbf/table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "dbf/fault_injection.h"
#include "dbf/header_lock.h"
#include "dbf/little_endian.h"
#include "dbf/lock_scheme.h"
#include "dbf/os_reason.h"
#include "dbf/table_pack.h"
#include "dbf/table_turn.h"
#include "dbf/work_files.h"
#include "xbase/dates.h"
#include "xbase/file_lock.h"

namespace dbf {

namespace {

bool file_exists(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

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
  if (!read_only) remove_abandoned_work_files(path);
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
    // Another process waits to have the table to itself: this open waits
    // behind it as behind any holder (lock_scheme.h, the turn byte).
    if (turn_asked_elsewhere(t->file_.fd()))
      throw DbfError("El archivo " + path + " está en uso: otra terminal espera usarlo en exclusiva", kSharingViolation);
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
  const std::string work = work_file_name(path);
  try {
    if (h.memo_kind() != MemoKind::None) {
      const std::string mp = memo_path_for(path, h.memo_kind());
      const std::string memo_work = work_file_name(mp);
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
  return take_count(le32_at(c));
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

uint32_t Table::append_keys_later(const std::string& image, const KeyRepair& repair) {
  if (read_only_) throw DbfError("La tabla " + path_ + " está abierta solo para lectura");
  if (image.size() != header_.record_length) throw DbfError("Imagen de registro inválida en " + path_);
  HeaderLock lock(file_, header_depth_ == 0);
  std::string h = read_count_and_marks();
  others_appending_ = le32_at(h) != count_;
  take_count(le32_at(h));
  if (MarkRange m{le32_at(h, 12), le32_at(h, 16)}; m.first != 0) {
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
  uint32_t appended = le32_at(h, 20);
  if (appended == 0 || appended > n) appended = n;
  const uint32_t was_appended = le32_at(h, 20);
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
    kept_.keep_written(n, image.data());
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
    kept_.forget_from(n);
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
  assert((!shared_ || file_locked_) && "a shared open holds appends back only under the file lock");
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
  kept_.write_changed();
  if (tail_.empty()) return;
  assert((!shared_ || (holding_ && file_locked_)) && "a shared open's held appends are written within its hold");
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
      kept_.keep_written(r, tail_.data() + static_cast<size_t>(r - tail_first_) * header_.record_length);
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
  // Bags that cannot be read (damaged) cannot give the keys up: the record
  // goes all the same, and the mark stays over it, so that whoever next
  // sets keys right (after a reindex, as the damage asks) drops any of its
  // keys, which name a record past the count. Taken back or not, a refused
  // append then leaves the count as it was.
  bool unreadable = false;
  auto keys_out = [&] {
    keyed->mark(n);
    try {
      unindex(n);
    } catch (const DbfError& e) {
      if (e.os_code() != 0) throw;
      unreadable = true;
    }
  };
  if (in_tail(n) && n == count_) {
    // Still in memory (a failed append's): nobody has seen it. Its append
    // marked it in the file, so a repair the mark's reading calls for that
    // fails on such bags leaves it marked too.
    if (unindex) {
      try {
        keyed.emplace(*this, repair);
      } catch (const DbfError& e) {
        if (e.os_code() != 0 || shared_) throw;
        unreadable = true;
      }
      if (keyed) keys_out();
    }
    tail_.resize(tail_.size() - header_.record_length);
    count_ = n - 1;
    if (tail_.empty()) tail_first_ = 0;
    unlock_record(n);
    if (keyed && !unreadable) keyed->done();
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
    if (keyed) keys_out();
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
  kept_.forget_from(n);
  dirty_date_ = true;
  // The record is gone from here on: what fails now leaves only bytes
  // past the count, or a mark past it, whose repair drops any key of it
  // the bags still hold (an exclusive open's bags write theirs later).
  blank_written_ = 0;
  file_.truncate(record_offset(n));
  file_.write_at(record_offset(n), std::string("\x1A"));
  if (keyed && !unreadable) keyed->done();
  return true;
}

void Table::write_count(uint32_t n) {
  // A record image is written before the count that makes it visible: a
  // process killed in between leaves an unused record past the count, never
  // a counted record the file lacks.
  assert((n == 0 || file_.size() >= record_offset(n) + header_.record_length) &&
         "the count covers only records already written");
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
  kept_.clear();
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

void Table::pack() {
  if (shared_ || read_only_) throw DbfError("PACK requiere la tabla abierta en modo exclusivo: " + path_);
  write_tail();
  refresh_count();
  PackedFiles packed =
      pack_table(*this, file_.read_at(0, header_.header_length), [this](OsFile& f) { take_presence(f, false); });
  // The new files' descriptors already hold the exclusive presence locks.
  file_ = std::move(packed.table);
  records_map_.reset();
  if (packed.memo) memo_ = std::move(packed.memo);
  count_ = packed.count;
  kept_.clear();  // blocks of the old file
  std::memcpy(head_, packed.header.data(), std::min(packed.header.size(), sizeof head_));
  mark_ = kWholeTable;
  mark_known_ = true;
  locks_.clear();
  file_locked_ = false;
  dirty_date_ = true;
}

}  // namespace dbf
