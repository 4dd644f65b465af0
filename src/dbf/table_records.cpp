// Table: reading and writing records, from the file, its mappings, the
// held-back tail or the kept blocks.
#include "dbf/table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <utility>

#include "dbf/fault_injection.h"
#include "dbf/header_lock.h"
#include "dbf/little_endian.h"
#include "dbf/lock_scheme.h"
#include "dbf/os_reason.h"
#include "xbase/file_lock.h"

namespace dbf {

namespace {

// Every byte of a blank record, its deletion flag included.
constexpr char kBlankByte = ' ';

}  // namespace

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
    if (kept_.holds(recno)) return read_record(recno, image);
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

char* Table::kept_record(uint32_t recno) {
  if (shared_ || read_only_) return nullptr;
  return kept_.record(recno, on_disk_count());
}

void Table::await_keyed_writers() {
  // This process's own hold, or its file lock, keeps other writers out.
  if (!shared_ || file_locked_ || holding_ || header_depth_ > 0 || header_held_) return;
  if (xb::wait_lock_range(file_.fd(), kHeaderLockOffset, 1, false)) xb::unlock_range(file_.fd(), kHeaderLockOffset, 1);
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
    kept_.overlay_changed(first, images);
    return static_cast<uint32_t>(images.size() / len);
  }
  images = file_.read_at(record_offset(first), static_cast<size_t>(count) * header_.record_length);
  images.resize(images.size() / header_.record_length * header_.record_length);
  kept_.overlay_changed(first, images);
  return static_cast<uint32_t>(images.size() / header_.record_length);
}

void Table::write_record(uint32_t recno, const std::string& image) {
  if (read_only_) throw DbfError("La tabla " + path_ + " está abierta solo para lectura");
  if (image.size() != header_.record_length || recno == 0 || recno > count_)
    throw DbfError("Escritura de registro inválida en " + path_);
  // Another process may change any record it can lock: a shared open
  // writes only records it holds (its record lock, or the file lock).
  assert((!shared_ || record_locked(recno)) && "a shared open writes a record only under its lock");
  if (in_tail(recno)) {
    tail_.replace(static_cast<size_t>(recno - tail_first_) * header_.record_length, image.size(), image);
  } else if (holds_writes() && kept_.hold_change(recno, on_disk_count(), image.data())) {
    // Held in its block until write_tail().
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
    kept_.keep_written(recno, image.data());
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

}  // namespace dbf
