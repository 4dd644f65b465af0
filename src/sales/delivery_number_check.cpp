/*
 * Registers CHENUMCONR, which checks the kind and number variables through the shared
 * number_is_free check under the label "Remisión".
 */
#include "sales/delivery_number_check.h"

#include "sales/number_check.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace sales {

bool CHENUMCONR() { return number_is_free(xb::var_text("XTIPO"), xb::var_text("XNUMERO"), "Remisión"); }

void register_delivery_number_check_functions() {
  xb::register_functions({
      {"CHENUMCONR", [](xb::Args&) { return xb::Value::logical(CHENUMCONR()); }},
  });
}

}  // namespace sales
