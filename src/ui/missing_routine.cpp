/*
 * Runs a registered script routine by name; otherwise it hands both names to the installed teller,
 * or shows a plain notice when none is installed.
 */
#include "ui/missing_routine.h"

#include "kit/msgbox.h"
#include "xbase/functions.h"

namespace ui {

namespace {
// The function-local static exists before any caller installs a teller.
UnavailableTeller& teller() {
  static UnavailableTeller t;
  return t;
}
}  // namespace

void set_unavailable_teller(UnavailableTeller t) { teller() = std::move(t); }

xb::Value call_or_tell_missing(const std::string& option, const std::string& routine, xb::Args args) {
  if (xb::function_exists(routine)) return xb::call_function(routine, args);
  if (teller()) teller()(option, routine);
  else kit::msg_info("La opción \"" + option + "\" todavía no está disponible en esta versión.", "Opción no disponible");
  return xb::Value();
}

}  // namespace ui
