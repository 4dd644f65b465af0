// Reads from a shared file mapping that survive the file being cut short
// under it: another program truncating the file makes the mapped page
// vanish, and touching it raises SIGBUS. The read then reports failure
// instead of ending the process.
#pragma once

#include <cstdint>

namespace dbf {

// Loads the 32-bit word at `p` (inside a shared file mapping) into `out`.
// False when the page is no longer backed by the file.
bool load_mapped_u32(const void* p, uint32_t& out);

}  // namespace dbf
