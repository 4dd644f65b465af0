// SharedMap: one MAP_SHARED mapping of a file's first bytes (or of a
// window further in), read and written (or only read) through the guarded
// accesses of mapped_read.h (a file cut short under it reports failure
// instead of raising SIGBUS).
// Stores through it are in the page cache the moment they retire, where
// every other process's read finds them and a killed writer cannot take
// them back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dbf {

class SharedMap {
 public:
  SharedMap() = default;
  ~SharedMap() { reset(); }
  SharedMap(const SharedMap&) = delete;
  SharedMap& operator=(const SharedMap&) = delete;

  // Maps the first `len` bytes of `fd` for reading and writing (the
  // mapping may reach past the end of the file: only bytes the file holds
  // may be touched). False, with nothing mapped, when mmap refuses.
  bool map(int fd, size_t len);
  // map() for reading only: a page is never write-protected for writeback,
  // so loads through it cost no fault once the page is mapped.
  bool map_read(int fd, size_t len);
  // map() (or, not `writable`, map_read()) of `len` bytes from `from` (a
  // multiple of the system's page size) on; offsets given to the accesses
  // stay the file's.
  bool map_at(int fd, uint64_t from, size_t len, bool writable);
  void reset();
  // The mapped length; 0 when nothing is mapped.
  size_t size() const { return len_; }
  // Whether the `n` bytes at `offset` lie within the mapping.
  bool covers(uint64_t offset, size_t n) const { return base_ && offset >= from_ && offset - from_ + n <= len_; }
  // A guarded copy of `n` bytes to `offset`; false when the file no longer
  // backs them (the bytes before the missing page may have been stored).
  bool store(size_t offset, const void* src, size_t n);
  // A guarded copy of `n` bytes from `offset` into `out`; false when the
  // file no longer backs them.
  bool load(size_t offset, void* out, size_t n) const;
  // One aligned 32-bit store (a kill leaves the old word or the new one).
  bool store_u32(size_t offset, unsigned v);
  // One aligned 32-bit load; false when the file no longer backs it.
  bool load_u32(size_t offset, unsigned& v) const;
  // The same for a little-endian word, as the files hold their counts,
  // marks and counters: `v` is the word's value.
  bool load_le32(size_t offset, uint32_t& v) const;
  bool store_le32(size_t offset, uint32_t v);
  // Whether anything is mapped (every access goes through the guarded
  // routines above).
  bool mapped() const { return base_ != nullptr; }

 private:
  // The mapped address of the `n` bytes at file offset `offset`, or null.
  unsigned char* at(uint64_t offset, size_t n) const { return covers(offset, n) ? base_ + (offset - from_) : nullptr; }

  unsigned char* base_ = nullptr;
  uint64_t from_ = 0;  // the file offset mapped at base_
  size_t len_ = 0;
};

}  // namespace dbf
