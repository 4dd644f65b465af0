/*
 * Registers the runner layer's routines by name, once per process: EJECUTAR first, then the
 * network, DBUSE and AREG groups, then TPUBLIC and ESTATICA.
 */
#include "runner/runner.h"

#include <optional>

#include "runner/areg.h"
#include "runner/dbuse.h"
#include "runner/keyed_store.h"
#include "runner/net.h"
#include "runner/script_runner.h"
#include "runner/tpublic.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace runner {

void init_runner() {
  static bool done = false;
  if (done) return;
  done = true;
  // The start-up script creates the failure flag; the routines must work
  // before (and without) it.
  if (!xb::public_exists("NETER")) xb::declare_public("NETER", xb::Value::logical(false));
  init_scripts();
  register_net_functions();
  register_dbuse_functions();
  register_areg_functions();
  xb::register_functions({
      {"TPUBLIC", [](xb::Args&) { return xb::Value::object(make_tpublic()); }},
      {"ESTATICA",
       [](xb::Args& a) {
         const xb::Value& v = xb::arg(a, 1);
         // A NIL second argument is passed as std::nullopt and any other value as given, so
         // ESTATICA(name) and ESTATICA(name, NIL) reach it alike.
         return ESTATICA(xb::arg(a, 0).s(), v.is_nil() ? std::nullopt : std::optional<xb::Value>(v));
       }},
  });
}

}  // namespace runner
