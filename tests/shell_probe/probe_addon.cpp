// A test-only add-on: proves that an add-on's routines run on the program's
// own runtime (same PUBLIC variables, same function table) and that a name
// the program registered first keeps the program's definition.
#include <vector>

#include "shell/addon_entry.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

extern "C" int zq_addon_register(int host_abi) {
  if (host_abi != shell::kAddonAbi) return -1;
  // The add-on's start-up sees the program's publics.
  xb::declare_public("PROBELOADED", xb::get_var("PROBEHOST"), true);
  return xb::register_functions({
      {"PROBEREAD", [](xb::Args& a) { return xb::get_var(xb::arg(a, 0).s()); }},
      {"PROBETAKEN", [](xb::Args&) { return xb::Value::str("add-on"); }},
  });
}
