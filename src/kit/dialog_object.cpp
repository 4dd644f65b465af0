#include "kit/dialog_object.h"

#include "xbase/functions.h"

namespace kit {

namespace {
class DialogObject : public xb::Object {
 public:
  explicit DialogObject(std::shared_ptr<Dialog> d) : d_(std::move(d)) {}
  std::string class_name() const override { return "TDIALOG"; }

  bool send(const std::string& message, xb::Args& args, xb::Value& result) override {
    const xb::Value& a0 = xb::arg(args, 0);
    const xb::Value& a1 = xb::arg(args, 1);
    if (message == "END" || message == "CLOSE") {
      result = xb::Value::logical(d_->end(a0.is_num() ? static_cast<int>(a0.n()) : 0));
    } else if (message == "SHOW") {
      if (!d_->is_open()) d_->show();
      result = xb::Value();
    } else if (message == "REFRESH") {
      d_->refresh();
      result = xb::Value();
    } else if (message == "LOPEN") {
      result = xb::Value::logical(d_->is_open());
    } else if (message == "NRESULT") {
      result = xb::Value::integer(d_->result());
    } else if (message == "CTITLE") {
      result = xb::Value::str(d_->title());
    } else if (message == "_CTITLE") {
      d_->set_title(a0.s());
      result = a0;
    } else if (message == "SETTEXT") {
      d_->item(static_cast<int>(a0.n())).set_text(a1.s());
      result = xb::Value();
    } else if (message == "GETTEXT") {
      result = xb::Value::str(d_->item(static_cast<int>(a0.n())).text());
    } else {
      return false;
    }
    return true;
  }

  std::shared_ptr<Dialog> d_;
};
}  // namespace

xb::Value dialog_value(std::shared_ptr<Dialog> dialog) {
  return xb::Value::object(std::make_shared<DialogObject>(std::move(dialog)));
}

std::shared_ptr<Dialog> dialog_of(const xb::Value& value) {
  if (!value.is_object()) return nullptr;
  auto* o = dynamic_cast<DialogObject*>(value.o().get());
  return o ? o->d_ : nullptr;
}

}  // namespace kit
