#include "kit/routines.h"

#include "kit/msgbox.h"
#include "xbase/functions.h"

namespace kit {

namespace {
std::string text_arg(const xb::Args& a, size_t i, const std::string& fallback) {
  const xb::Value& v = xb::arg(a, i);
  return v.is_str() ? v.s() : fallback;
}

xb::Value ask(const xb::Args& a, int default_button) {
  MessageBoxSpec spec;
  spec.resource = "MSGYESNO";
  spec.title = text_arg(a, 1, "Seleccione");
  spec.text = text_arg(a, 0, "");
  spec.buttons = {"&Sí", "&No"};
  spec.default_button = default_button;
  spec.icon = MsgIcon::Question;
  return xb::Value::logical(message_box(spec) == 1);
}
}  // namespace

void register_kit_routines() {
  xb::register_functions({
      {"MSGINFO", [](xb::Args& a) {
         msg_info(text_arg(a, 0, ""), text_arg(a, 1, "Información"));
         return xb::Value();
       }},
      {"MSGSTOP", [](xb::Args& a) {
         msg_stop(text_arg(a, 0, ""), text_arg(a, 1, "Alto"));
         return xb::Value();
       }},
      {"MSGALERT", [](xb::Args& a) {
         msg_alert(text_arg(a, 0, ""), text_arg(a, 1, "Atención"));
         return xb::Value();
       }},
      {"MSGYESNO", [](xb::Args& a) { return ask(a, 1); }},
      {"MSGNOYES", [](xb::Args& a) { return ask(a, 2); }},
  });
}

}  // namespace kit
