// Dravenlo: the special customer's library (branch data import). Its entry
// registers the library's routines by name in the program's function table.
#include <vector>

#include "shell/addon_entry.h"
#include "xbase/functions.h"

namespace {

const std::vector<xb::FunctionEntry>& routines() {
  static const std::vector<xb::FunctionEntry> table = {
      // The library's name and version, for the "about" box and support.
      {"VERDRAVENLO", [](xb::Args&) { return xb::Value::str("Dravenlo 1.0"); }},
  };
  return table;
}

}  // namespace

extern "C" int zq_addon_register(int host_abi) {
  if (host_abi != shell::kAddonAbi) return -1;
  return xb::register_functions(routines());
}
