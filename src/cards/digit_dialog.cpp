/*
 * Shows a dialog in which the check digit of a typed identity number, computed by check_digit,
 * appears in large type; the one button ends it.
 */
#include "cards/digit_dialog.h"

#include <string>

#include "cards/tax_identity.h"
#include "kit/binding.h"
#include "kit/dialog.h"
#include "ui/option_rights.h"
#include "xbase/std_strings.h"

namespace cards {

void CALCULDIGVERIF() {
  if (!ui::may_run("CALCULDIGVERIF")) return;
  xb::Value number = xb::Value::str(std::string(15, ' '));
  kit::Dialog dlg("DLG_DIGVERIF");
  dlg.say(10, "Cálculo del Dígito de Verificación de").center();
  dlg.say(11, "Cédulas o Nits").center();
  dlg.say(12, "Cédula o NIT");
  dlg.say(13, "Dígito Verificador");
  kit::Say dash = dlg.say(15, "-");
  dash.set_font("Arial", 28, true);
  kit::Say digit = dlg.say(16, "");
  digit.set_font("Arial", 28, true);
  // The digit is recomputed each time the field is validated and cleared when the number is blank.
  // Returning true always lets the cursor leave the field.
  dlg.get(14, kit::bind_value(number)).picture("999999999999999").valid([&] {
    const bool typed = !xb::alltrim_text(number.s()).empty();
    digit.set_text(typed ? std::to_string(check_digit(number.s())) : std::string());
    return true;
  });
  dlg.button(1, "&Terminar", [&] { dlg.end(1); }).default_button();
  dlg.activate();
}

}  // namespace cards
