// The one entry point of an add-on library (QLVDLL1, QLVDLL2, the special
// customer's library). The program loads the library and calls
//
//   extern "C" int zq_addon_register(int host_abi);
//
// which registers the library's routines by name in the program's function
// table (xb::register_functions: a name the program already has keeps the
// program's definition) and runs the library's own start-up. It returns the
// count of names it registered, or -1 when `host_abi` is not the kAddonAbi it
// was built with (the library then registers nothing).
//
// An add-on links no layer library: its calls into the runtime bind, when it
// is loaded, to the program's own copy (see zq_addon in cmake/zq.cmake), so
// it sees the program's PUBLIC variables, function table and error handler.
#pragma once

#include <vector>

#include "xbase/functions.h"

namespace shell {

// Raised whenever the runtime's types or the entry's meaning change shape.
inline constexpr int kAddonAbi = 1;
inline constexpr const char* kAddonEntryName = "zq_addon_register";
using AddonEntry = int (*)(int host_abi);

// The usual body of an add-on's entry: registers `routines` when the host's
// ABI matches.
inline int register_addon(int host_abi, const std::vector<xb::FunctionEntry>& routines) {
  return host_abi == kAddonAbi ? xb::register_functions(routines) : -1;
}

}  // namespace shell
