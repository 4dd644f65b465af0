#include "cards/tax_routines.h"

#include "cards/digit_dialog.h"
#include "cards/identity_fields.h"
#include "cards/tax_identity.h"
#include "common/routine_args.h"
#include "kit/msgbox.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace cards {

using xb::Value;

std::string CALCULADIGV(const std::string& number) {
  const std::string digit = std::to_string(check_digit(number));
  xb::set_var("CDIGVERIF", Value::str(digit));
  if (number.find('-') != std::string::npos) {
    const Value old = xb::get_var("MDIREC4");
    std::string bare = number_without_suffix(number);
    if (old.is_str()) bare = xb::padr_text(bare, static_cast<long long>(old.s().size()));
    xb::set_var("MDIREC4", Value::str(bare));
  }
  return digit;
}

std::string NUMNITCONDV(const std::string& number) {
  const Value type = xb::get_var("MTP_P");
  if (type.is_str() && xb::upper_text(xb::alltrim_text(type.s())) == "N") return number;
  const std::string result = number_with_check_digit(number);
  if (xb::alltrim_text(result).empty()) kit::msg_alert("Por favor digite Número de NIT o Cédula.....", "Atención.....");
  return result;
}

void register_tax_routines() {
  using common::text_arg;
  xb::register_functions({
      {"CALCULADIGV", [](xb::Args& a) { return Value::str(CALCULADIGV(text_arg(a, 1))); }},
      {"NUMNITCONDV", [](xb::Args& a) { return Value::str(NUMNITCONDV(text_arg(a, 0))); }},
      {"ELNITCONDV01", [](xb::Args& a) { return Value::str(number_with_check_digit(text_arg(a, 0))); }},
      {"QUITABOBADAS", [](xb::Args& a) { return Value::str(QUITABOBADAS(text_arg(a, 0))); }},
      {"CALCULDIGVERIF", [](xb::Args&) { CALCULDIGVERIF(); return Value(); }},
      {"VALIDTIPPERS", [](xb::Args&) { return Value::logical(VALIDTIPPERS()); }},
      {"VALIDESTRNOMB", [](xb::Args&) { return Value::logical(VALIDESTRNOMB()); }},
      {"VALIDTIPNIT", [](xb::Args&) { return Value::logical(VALIDTIPNIT()); }},
      {"MISUPERTOOLTIP01", [](xb::Args&) { return Value::logical(MISUPERTOOLTIP01()); }},
      {"MISUPERTOOLTIP02", [](xb::Args&) { return Value::logical(MISUPERTOOLTIP02()); }},
      {"MISUPERTOOLTIP03", [](xb::Args&) { return Value::logical(MISUPERTOOLTIP03()); }},
  });
}

}  // namespace cards
