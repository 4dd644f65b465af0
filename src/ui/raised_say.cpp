#include "ui/raised_say.h"

#include "kit/app.h"
#include "ui/objects.h"
#include "ui/registration.h"
#include "xbase/error.h"
#include "xbase/functions.h"

namespace ui {

kit::Say TRSay(kit::Controls& where, int id, const std::string& text, bool shaded, bool raised) {
  kit::Say say = where.say(id, text);
  if (raised) say.raised();
  else if (shaded) say.shaded();
  return say;
}

namespace {

using xb::Args;
using xb::Value;

std::string caption_of(const Value& v) {
  if (v.is_block()) {
    Args none;
    const Value r = v.b()->call(none);
    return r.is_str() ? r.s() : std::string();
  }
  return v.is_str() ? v.s() : std::string();
}

[[noreturn]] void no_window(const std::string& method) {
  xb::throw_error(xb::EG_ARG, "TRSay necesita una ventana abierta donde escribirse", method);
}

void colors_from(kit::Say& say, const Value& text, const Value& back) {
  if (text.is_num() || back.is_num())
    say.set_colors(kit::from_number(static_cast<long>(text.n())),
                   back.is_num() ? kit::from_number(static_cast<long>(back.n())) : kit::rgb(236, 233, 216));
}

class RSayObject : public xb::Object, public std::enable_shared_from_this<RSayObject> {
 public:
  std::string class_name() const override { return "TRSAY"; }
  bool send(const std::string& msg, Args& a, Value& r) override {
    if (msg == "NEW") {
      kit::Dialog* d = dialog_in(xb::arg(a, 3));
      if (!d) no_window(msg);
      shaded_ = xb::arg(a, 16).l();
      raised_ = xb::arg(a, 18).l();
      kit::Say say = TRSay(*d, next_control_id(), caption_of(xb::arg(a, 2)), shaded_, raised_);
      const bool pixels = xb::arg(a, 9).l();
      const int row = static_cast<int>(xb::arg(a, 0).n()), col = static_cast<int>(xb::arg(a, 1).n());
      const std::string text = say.text();
      const int w = xb::arg(a, 12).is_num() ? static_cast<int>(xb::arg(a, 12).n()) : kit::text_width(text) + 8;
      const int h = xb::arg(a, 13).is_num() ? static_cast<int>(xb::arg(a, 13).n()) : kit::text_height() + 4;
      say.move(pixels ? col : col * 8, pixels ? row : row * 14, w, h);
      if (xb::arg(a, 6).l()) say.center();
      else if (xb::arg(a, 7).l()) say.right();
      colors_from(say, xb::arg(a, 10), xb::arg(a, 11));
      say.show();
      built(say);
    } else if (msg == "REDEFINE") {
      kit::Dialog* d = dialog_in(xb::arg(a, 2));
      if (!d) no_window(msg);
      shaded_ = xb::arg(a, 8).l();
      raised_ = xb::arg(a, 9).l();
      kit::Say say = TRSay(*d, static_cast<int>(xb::arg(a, 0).n()), caption_of(xb::arg(a, 1)), shaded_, raised_);
      colors_from(say, xb::arg(a, 4), xb::arg(a, 5));
      built(say);
    } else if (!label_.is_object()) {
      xb::throw_error(xb::EG_NOMETHOD, "La etiqueta no ha sido creada (falta New)", msg);
    } else if (msg == "LRAISED") {
      r = Value::logical(raised_);
    } else if (msg == "LSHADED") {
      r = Value::logical(shaded_);
    } else if (msg == "DISPLAY" || msg == "PAINT" || msg == "INITIATE") {
      say_of(label_).refresh();
    } else if (msg == "DESTROY") {
      say_of(label_).hide();
    } else {
      return label_.o()->send(msg, a, r);
    }
    if (msg == "NEW" || msg == "REDEFINE") r = Value::object(shared_from_this());
    return true;
  }

 private:
  void built(kit::Say say) { label_ = say_object(say); }
  Value label_;
  bool shaded_ = false, raised_ = false;
};

}  // namespace

void register_raised_say_functions() {
  xb::register_functions({
      {"TRSAY", [](Args&) { return Value::object(std::make_shared<RSayObject>()); }},
  });
}

}  // namespace ui
