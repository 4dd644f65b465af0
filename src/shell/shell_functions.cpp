#include "shell/shell_functions.h"

#include <optional>

#include "shell/missing_option.h"
#include "shell/pos_supervisors.h"
#include "shell/public_state.h"
#include "shell/special_customer.h"
#include "shell/terminal_identity.h"
#include "shell/tpublic.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "ui/missing_routine.h"

namespace shell {

namespace {

using xb::Args;
using xb::Value;

Value nil_after(void (*fn)()) {
  fn();
  return Value();
}

}  // namespace

void register_shell_functions() {
  xb::register_functions({
      {"TPUBLIC", [](Args&) { return Value::object(make_tpublic()); }},
      {"PUBLICWIN", [](Args&) { return nil_after(PUBLICWIN); }},
      {"OBJPUBLICO", [](Args&) { return nil_after(OBJPUBLICO); }},
      {"VARIABPUBL", [](Args&) { return nil_after(VARIABPUBL); }},
      {"INICIPARAM", [](Args&) { return nil_after(INICIPARAM); }},
      {"ESTATICA",
       [](Args& a) {
         const Value& v = xb::arg(a, 1);
         return ESTATICA(xb::arg(a, 0).s(), v.is_nil() ? std::nullopt : std::optional<Value>(v));
       }},
      // The start argument is the entry procedure's private CPROGRAM.
      {"SETTERMINAL", [](Args&) { return Value::str(SETTERMINAL(xb::get_var("CPROGRAM").s())); }},
      {"MIBOOTDIR", [](Args&) { return Value::str(MIBOOTDIR()); }},
      {"CHECKCLIESP", [](Args&) { return nil_after(CHECKCLIESP); }},
      {"ERROCLIENTE", [](Args& a) -> Value { ERROCLIENTE(xb::arg(a, 0).s()); }},
  });
  register_pos_supervisor_functions();
  ui::set_unavailable_teller(tell_option_unavailable);
}

}  // namespace shell
