// Reads from and writes to a shared file mapping that survive the file
// being cut short under it: another program truncating the file makes the
// mapped page vanish, and touching it raises SIGBUS. The access then
// reports failure instead of ending the process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dbf {

// Loads the 32-bit word at `p` (inside a shared file mapping) into `out`.
// False when the page is no longer backed by the file.
bool load_mapped_u32(const void* p, uint32_t& out);
// Stores `v` into the 32-bit word at `p` in one aligned store (a process
// killed around it leaves the old word or the new one, never a mix); the
// page cache holds it the moment the store retires, as after a write().
// False when the page is no longer backed by the file.
bool store_mapped_u32(void* p, uint32_t v);
// Copies `n` bytes from `p` (inside a shared file mapping) into `out`.
// False when the page is no longer backed by the file.
bool load_mapped_bytes(const void* p, void* out, size_t n);
// Copies `n` bytes from `src` into a shared file mapping at `p`. The stores
// stay in program order with respect to the guarded loads and stores
// before and after it (x86 keeps stores in order; a compiler barrier on
// each side keeps the compiler from moving them). False when a page is no
// longer backed by the file: the bytes before it may have been stored.
bool store_mapped_bytes(void* p, const void* src, size_t n);

}  // namespace dbf
