#include "shell/window_objects.h"

#include <memory>
#include <vector>

#include "shell/menu_table.h"
#include "shell/product.h"
#include "shell/running_frame.h"
#include "shell/startup_stubs.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace shell {

namespace {

using xb::Value;

Value num(int n) { return Value::integer(n); }

class FontObject : public xb::Object {
 public:
  FontObject(std::string face, int height) : face_(std::move(face)), height_(height) {}
  std::string class_name() const override { return "TFONT"; }
  bool send(const std::string& message, xb::Args&, Value& result) override {
    if (message == "CFACENAME") result = Value::str(face_);
    else if (message == "NHEIGHT") result = num(height_);
    else if (message == "NWIDTH") result = num(0);
    else if (message == "LBOLD" || message == "LITALIC" || message == "LUNDERLINE") result = Value::logical(false);
    else if (message == "END" || message == "RELEASE") result = Value();
    else return false;
    return true;
  }

 private:
  std::string face_;
  int height_;
};

class FrameObject : public xb::Object {
 public:
  std::string class_name() const override { return "TMDIFRAME"; }
  bool send(const std::string& message, xb::Args& args, Value& result) override {
    kit::Frame* f = main_window();
    if (message == "BMOUSEWHEEL") {
      xb::BlockPtr b = mouse_wheel_block();
      result = b ? Value::block(b) : Value();
    } else if (message == "_BMOUSEWHEEL") {
      const Value& v = xb::arg(args, 0);
      set_mouse_wheel_block(v.is_block() ? v.b() : nullptr);
    } else if (message == "OMENU") {
      result = xb::get_var("OMENUWIN");
    } else if (message == "OBAR") {
      result = xb::get_var("OBARWIN");
    } else if (message == "CTITLE") {
      result = f ? Value::str(std::string(kProductTitle)) : Value();
    } else if (message == "CMSG") {
      result = f ? Value::str(f->message()) : Value();
    } else if (message == "SETMSG") {
      if (f) f->set_message(xb::arg(args, 0).is_str() ? xb::arg(args, 0).s() : std::string());
    } else if (message == "END" || message == "CLOSE") {
      // As the close box: the closing question decides.
      result = Value::logical(f && f->request_close());
    } else if (message == "REFRESH") {
    } else {
      return false;
    }
    return true;
  }
};

// Disables the items the user has no right to, after a wholesale enable.
void keep_denied_items_disabled() {
  for (BuiltItem& it : built_items())
    if (it.cargo == 0) it.item.enable(false);
}

class MenuBarObject : public xb::Object {
 public:
  std::string class_name() const override { return "TMENU"; }
  bool send(const std::string& message, xb::Args&, Value& result) override {
    kit::Frame* f = main_window();
    if (message == "DISABLE") {
      if (f) f->menu_bar().enable(false);
    } else if (message == "ENABLE") {
      if (f) f->menu_bar().enable(true);
      keep_denied_items_disabled();
    } else if (message == "AITEMS") {
      std::vector<Value> items;
      Value oitem = xb::get_var("OITEM");
      if (oitem.is_array())
        for (const Value& v : oitem.a()->items)
          if (v.is_object()) items.push_back(v);
      result = Value::array(std::move(items));
    } else if (message == "NLEVEL") {
      result = num(1);
    } else if (message == "LMENUBAR") {
      result = Value::logical(true);
    } else if (message == "REFRESH") {
    } else {
      return false;
    }
    return true;
  }
};

class ButtonBarObject : public xb::Object {
 public:
  std::string class_name() const override { return "TBAR"; }
  bool send(const std::string& message, xb::Args&, Value& result) override {
    kit::Frame* f = main_window();
    if (message == "DISABLE" || message == "ENABLE") {
      if (f)
        for (int n = 1; n <= 10; ++n) f->enable_button(n, message == "ENABLE");
    } else if (message == "ABUTTONS") {
      std::vector<Value> buttons;
      for (int n = 1; n <= 10; ++n) {
        Value b = xb::get_var("OBTNB" + std::to_string(n));
        if (b.is_object()) buttons.push_back(b);
      }
      result = Value::array(std::move(buttons));
    } else if (message == "REFRESH") {
    } else {
      return false;
    }
    return true;
  }
};

class ButtonObject : public xb::Object {
 public:
  ButtonObject(int number, std::string tooltip, kit::Action action)
      : number_(number), tooltip_(std::move(tooltip)), action_(std::move(action)) {}
  std::string class_name() const override { return "TBTNBMP"; }
  int number() const { return number_; }
  bool send(const std::string& message, xb::Args&, Value& result) override {
    kit::Frame* f = main_window();
    if (message == "CTOOLTIP") {
      result = Value::str(tooltip_);
    } else if (message == "ENABLE" || message == "DISABLE") {
      if (f) f->enable_button(number_, message == "ENABLE");
    } else if (message == "LACTIVE") {
      result = Value::logical(f && f->button_enabled(number_));
    } else if (message == "CLICK") {
      if (f && f->button_enabled(number_) && action_) action_();
    } else if (message == "NTOP" || message == "NLEFT" || message == "NWIDTH" || message == "NHEIGHT") {
      if (!f) return true;
      const kit::Rect r = f->button_rect(number_);
      result = num(message == "NTOP" ? r.y : message == "NLEFT" ? r.x : message == "NWIDTH" ? r.w : r.h);
    } else {
      return false;
    }
    return true;
  }

 private:
  int number_;
  std::string tooltip_;
  kit::Action action_;
};

class SayBarObject : public xb::Object {
 public:
  std::string class_name() const override { return "TSAY"; }
  bool send(const std::string& message, xb::Args& args, Value& result) override {
    kit::Frame* f = main_window();
    if (message == "SETTEXT" || message == "VARPUT") {
      if (f) f->set_bar_text(xb::arg(args, 0).is_str() ? xb::arg(args, 0).s() : std::string(), kSayBarText,
                             kSayBarBack);
    } else if (message == "CCAPTION" || message == "VARGET") {
      result = f ? Value::str(f->bar_text()) : Value();
    } else if (message == "REFRESH") {
    } else {
      return false;
    }
    return true;
  }
};

}  // namespace

Value font_object(const std::string& face, int height) {
  return Value::object(std::make_shared<FontObject>(face, height));
}
Value frame_object() { return Value::object(std::make_shared<FrameObject>()); }
Value menu_bar_object() { return Value::object(std::make_shared<MenuBarObject>()); }
Value button_bar_object() { return Value::object(std::make_shared<ButtonBarObject>()); }
Value button_object(int number, const std::string& tooltip, kit::Action action) {
  return Value::object(std::make_shared<ButtonObject>(number, tooltip, std::move(action)));
}
Value say_bar_object() { return Value::object(std::make_shared<SayBarObject>()); }

bool set_bar_button_on(const Value& button, bool on) {
  if (!button.is_object()) return false;
  const auto* b = dynamic_cast<const ButtonObject*>(button.o().get());
  if (!b) return false;
  kit::Frame* f = main_window();
  if (!f) return true;
  kit::Frame::ButtonLook look;
  if (on) {
    look.text = kit::from_number(0);
    look.hover_text = kit::from_number(255);
    look.gradient = true;
    look.top = kit::from_number(8553090);
    look.bottom = kit::from_number(16777215);
    look.border = 2;
  } else {
    look.background = kit::from_number(12632256);
    look.border = 0;
  }
  f->enable_button(b->number(), on);
  f->set_button_look(b->number(), look);
  return true;
}

}  // namespace shell
