#include "kit/dialog_object.h"

#include "kit/internal/dialog_impl.h"
#include "xbase/functions.h"

namespace kit {

namespace {
class DialogObject : public xb::Object {
 public:
  explicit DialogObject(std::shared_ptr<Dialog> d) : owned_(std::move(d)) {}
  DialogObject(Dialog* d, std::weak_ptr<char> alive) : borrowed_(d), alive_(std::move(alive)) {}
  std::string class_name() const override { return "TDIALOG"; }

  // The dialog while it exists; a borrowed one keeps its life token for as
  // long as the pointer is held.
  std::shared_ptr<Dialog> get() const {
    if (owned_) return owned_;
    std::shared_ptr<char> life = alive_.lock();
    return life ? std::shared_ptr<Dialog>(life, borrowed_) : nullptr;
  }

  bool send(const std::string& message, xb::Args& args, xb::Value& result) override {
    const std::shared_ptr<Dialog> d_ = get();
    if (!d_) {
      result = message == "LOPEN" ? xb::Value::logical(false) : xb::Value();
      return true;
    }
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

  std::shared_ptr<Dialog> owned_;
  Dialog* borrowed_ = nullptr;
  std::weak_ptr<char> alive_;
};
}  // namespace

xb::Value dialog_value(std::shared_ptr<Dialog> dialog) {
  return xb::Value::object(std::make_shared<DialogObject>(std::move(dialog)));
}

xb::Value active_dialog_value() {
  Dialog* d = Dialog::active();
  if (!d) return xb::Value();
  return xb::Value::object(std::make_shared<DialogObject>(d, detail::Access::dialog(*d)->alive_));
}

std::shared_ptr<Dialog> dialog_of(const xb::Value& value) {
  if (!value.is_object()) return nullptr;
  auto* o = dynamic_cast<DialogObject*>(value.o().get());
  return o ? o->get() : nullptr;
}

}  // namespace kit
