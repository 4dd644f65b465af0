// QLVDLL2: the point-of-sale transfer library. Its entry registers the
// library's routines by name in the program's function table.
#include "shell/addon_entry.h"

extern "C" int zq_addon_register(int host_abi) {
  return shell::register_addon(host_abi, {
      // The library's name and version, for the "about" box and support.
      {"VERQLVDLL2", [](xb::Args&) { return xb::Value::str("QLVDLL2 1.0"); }},
  });
}
