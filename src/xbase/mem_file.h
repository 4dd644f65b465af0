// Memory-variable files (.MEM): SAVE TO file ALL LIKE/EXCEPT mask and
// RESTORE FROM file [ADDITIVE], in the byte layout other xBase engines read
// and write.
//
// Layout: one 32-byte header per variable, then its data; the file ends
// with 0x1A. Header: the name (upper case, at most 10 bytes, NUL padded to
// 11), the type letter with its high bit set (C, N, D, L), 4 zero bytes,
// then at 16-17 a little-endian length for C (bytes + the closing NUL) or
// width and decimals for N (1 and 0 for D and L), and 14 zero bytes. Data:
// C the bytes and a NUL, N an 8-byte little-endian double, D the Julian day
// number as a double (0 for a blank date), L one byte 0 or 1. Only C, M
// (saved as C), N, D and L values are saved; others are skipped.
//
// Scope of restored variables (our choice, the conservative side of the
// usual xBase rule):
// - ADDITIVE: a restored name that is visible (private or public) is
//   assigned and keeps its scope; any other becomes a private of the
//   calling routine.
// - Without ADDITIVE: the privates the calling routine declared are
//   released (RELEASE ALL in the caller) and every restored name becomes a
//   private of the caller, hiding any public or outer private of that name
//   until the caller returns. Publics and outer privates are not released:
//   the program keeps its process-wide state in publics, and a RESTORE must
//   never wipe state it did not name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace xb {

struct MemVar {
  std::string name;
  Value value;
};

// Decodes .MEM bytes; an Error (EG_CORRUPTION) when they are not one.
std::vector<MemVar> decode_mem(std::string_view bytes);
// Encodes the variables in the given order, skipping types the format
// cannot hold; an Error (EG_LIMIT) for a text of 65535 bytes or more.
std::string encode_mem(const std::vector<MemVar>& vars);

// The file name with ".MEM" added when it has no extension.
std::string mem_file_name(std::string_view name);

// Reads and writes whole files. A file that cannot be opened or written is
// an Error handed to the handler (retry or default: default gives an empty
// list / no write).
std::vector<MemVar> read_mem_file(std::string_view name);
void write_mem_file(std::string_view name, const std::vector<MemVar>& vars);

// SAVE TO name ALL LIKE mask (include) / ALL EXCEPT mask (!include): the
// visible variables whose names match the DOS mask, in name order.
void save_memvars(std::string_view name, std::string_view mask = "*", bool include = true);

// RESTORE FROM name [ADDITIVE]. `caller_level` counts frames below the
// running one that receive the privates (0: the running routine).
void restore_memvars(std::string_view name, bool additive, int caller_level = 0);

// Registers __MVSAVE(file, mask, include) and __MVRESTORE(file, additive).
void register_memvar_functions();

}  // namespace xb
