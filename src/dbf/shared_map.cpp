/*
 * Wraps one MAP_SHARED mapping whose window starts at file offset from_. Every access goes through
 * at(), which gives a pointer only when the whole range lies in the window, and then through the
 * guarded copies of mapped_read.h. The 32-bit accesses also need a file offset divisible by 4. The
 * little-endian pair reorders bytes around the native-order word accessors, so the word in the
 * file keeps one byte order on any host.
 */
#include "dbf/shared_map.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "dbf/mapped_read.h"

namespace dbf {

bool SharedMap::map(int fd, size_t len) { return map_at(fd, 0, len, true); }

bool SharedMap::map_read(int fd, size_t len) { return map_at(fd, 0, len, false); }

bool SharedMap::map_at(int fd, uint64_t from, size_t len, bool writable) {
  // Unmapping first means a refused mmap leaves nothing mapped, not the previous window.
  reset();
  if (len == 0) return false;
  const int prot = writable ? PROT_READ | PROT_WRITE : PROT_READ;
  // mmap itself fails unless `from` is a multiple of the page size, and the call then returns
  // false.
  void* m = ::mmap(nullptr, len, prot, MAP_SHARED, fd, static_cast<off_t>(from));
  if (m == MAP_FAILED) return false;
  base_ = static_cast<unsigned char*>(m);
  from_ = from;
  len_ = len;
  return true;
}

void SharedMap::reset() {
  if (base_) ::munmap(base_, len_);
  base_ = nullptr;
  from_ = 0;
  len_ = 0;
}

bool SharedMap::store(size_t offset, const void* src, size_t n) {
  unsigned char* p = at(offset, n);
  return p && store_mapped_bytes(p, src, n);
}

bool SharedMap::load(size_t offset, void* out, size_t n) const {
  const unsigned char* p = at(offset, n);
  return p && load_mapped_bytes(p, out, n);
}

bool SharedMap::load_u32(size_t offset, unsigned& v) const {
  uint32_t raw = 0;
  const unsigned char* p = at(offset, 4);
  // With from_ page-aligned, the mapped address has the same alignment modulo 4 as the file
  // offset, so this test also aligns the pointer.
  if (!p || offset % 4 != 0 || !load_mapped_u32(p, raw)) return false;
  v = raw;
  return true;
}

bool SharedMap::load_le32(size_t offset, uint32_t& v) const {
  unsigned raw = 0;
  if (!load_u32(offset, raw)) return false;
  unsigned char b[4];
  std::memcpy(b, &raw, 4);
  // Bytes 01 02 03 04 give 0x04030201; b[3] is widened first so the shift into the top bit is done
  // unsigned.
  v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

bool SharedMap::store_le32(size_t offset, uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  unsigned raw = 0;
  std::memcpy(&raw, b, 4);
  return store_u32(offset, raw);
}

bool SharedMap::store_u32(size_t offset, unsigned v) {
  unsigned char* p = at(offset, 4);
  return p && offset % 4 == 0 && store_mapped_u32(p, static_cast<uint32_t>(v));
}

}  // namespace dbf
