// QLVDLL2: the point-of-sale transfer library. Its entry registers the library's
// routines by name in the program's function table.
#include <vector>

#include "shell/addon_entry.h"
#include "xbase/functions.h"

namespace {

const std::vector<xb::FunctionEntry>& routines() {
  static const std::vector<xb::FunctionEntry> table = {
      // The library's name and version, for the "about" box and support.
      {"VERQLVDLL2", [](xb::Args&) { return xb::Value::str("QLVDLL2 1.0"); }},
  };
  return table;
}

}  // namespace

extern "C" int zq_addon_register(int host_abi) {
  if (host_abi != shell::kAddonAbi) return -1;
  return xb::register_functions(routines());
}
