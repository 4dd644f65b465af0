// QLVDLL1: the production library. Its entry registers the
// library's routines by name in the program's function table.
#include "shell/addon_entry.h"

extern "C" int zq_addon_register(int host_abi) {
  return shell::register_addon(host_abi, {
      // The library's name and version, for the "about" box and support.
      {"VERQLVDLL1", [](xb::Args&) { return xb::Value::str("QLVDLL1 1.0"); }},
  });
}
