#include "shell/shell_functions.h"

#include "shell/missing_option.h"
#include "shell/pos_supervisors.h"
#include "shell/public_state.h"
#include "shell/special_customer.h"
#include "shell/terminal_identity.h"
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
      {"PUBLICWIN", [](Args&) { return nil_after(PUBLICWIN); }},
      {"OBJPUBLICO", [](Args&) { return nil_after(OBJPUBLICO); }},
      {"VARIABPUBL", [](Args&) { return nil_after(VARIABPUBL); }},
      {"INICIPARAM", [](Args&) { return nil_after(INICIPARAM); }},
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
