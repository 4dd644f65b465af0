#include "pos/pos_approvals.h"

#include "common/container_members.h"
#include "kit/msgbox.h"
#include "xbase/functions.h"

namespace pos {

bool supervisor_approves(const std::string& code) {
  if (!xb::function_exists("LGETPASSUPP")) {
    kit::msg_stop("No hay control de supervisores en este programa: la acción no se autoriza.", "Atención.....");
    return false;
  }
  const xb::Value ok = xb::call_function("LGETPASSUPP", {xb::Value::str(code)});
  if (!ok.is_logical() || !ok.l()) return false;
  (void)common::set_container_member("OAPOS", "lIntervSup", xb::Value::logical(true));
  return true;
}

}  // namespace pos
