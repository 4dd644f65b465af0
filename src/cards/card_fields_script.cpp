#include "cards/card_fields_script.h"

#include "common/record_image.h"
#include "common/routine_args.h"
#include "kit/msgbox.h"
#include "runner/script_runner.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using xb::Value;

constexpr const char* kScript = "ZQGETPER";

}  // namespace

bool ZQGETPER(const std::string& layout) {
  xb::PrivateFrame frame("ZQGETPER");
  frame.declare("CPANTPER", Value::str(layout));
  // CONFORME stays NIL unless the script shows (or answers) the card, so a
  // missing or broken script is told apart from a cancel.
  common::PUBLICA("CONFORME", Value());
  common::PUBLICA("SALIR", Value::logical(true));
  // Read afresh every time: the script is the installation's and may change
  // while the program runs; another script sharing the cache key must not
  // see these lines either.
  runner::forget_cached_script(kScript);
  runner::EJECUTAR(kScript);
  runner::forget_cached_script(kScript);
  const Value conforme = xb::get_var("CONFORME");
  if (!conforme.is_str()) {
    common::PUBLICA("CONFORME", Value::str("N"));
    common::PUBLICA("SALIR", Value::logical(true));
    common::PUBLICA("_EXIT", Value::logical(true));
    kit::msg_stop("No se pudo mostrar la ficha: falta el guión \"ZQGETPER\" de la instalación o no muestra la "
                  "ficha.\nPor favor revise la instalación del programa.",
                  "Atención.....");
    return false;
  }
  // A cancel inside the script ended only the script's own run; a script
  // that opened this card stops at its cancel too, as it always did.
  const Value salir = xb::get_var("SALIR");
  if (salir.is_logical() && salir.l()) common::PUBLICA("_EXIT", Value::logical(true));
  return xb::alltrim_text(conforme.s()) == "S";
}

void register_card_fields_script() {
  xb::register_functions({
      {"ZQGETPER",
       [](xb::Args& a) {
         std::string layout = xb::alltrim_text(common::text_arg(a, 0));
         if (layout.empty() && xb::var_exists("CPANTPER")) layout = xb::alltrim_text(xb::var_text("CPANTPER"));
         if (layout.empty()) layout = "ZQDIR.PAN";
         return Value::logical(ZQGETPER(layout));
       }},
  });
}

}  // namespace cards
