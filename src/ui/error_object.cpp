/*
 * Wraps a shared xb::Error in an xb::Object so that script code can read it by message and set its
 * cargo. send answers _CARGO itself and looks up every other message in a static table of readers.
 * error_object makes the value and error_of takes the error back out; because both share the
 * pointer, a change to cargo is seen by the failing operation.
 */
#include "ui/error_object.h"

#include <functional>
#include <map>

#include "xbase/functions.h"

namespace ui {

namespace {

using xb::Value;

class ErrorObject : public xb::Object {
 public:
  explicit ErrorObject(std::shared_ptr<xb::Error> e) : e_(std::move(e)) {}
  std::string class_name() const override { return "ERROR"; }

  bool send(const std::string& message, xb::Args& args, Value& result) override {
    // _CARGO is the only message that writes; it stores argument 0 and also returns it as the
    // result.
    if (message == "_CARGO") {
      e_->cargo = xb::arg(args, 0);
      result = e_->cargo;
      return true;
    }
    // The map is built once, on the first send, and is shared by every error object; each reader
    // only reads the error.
    static const std::map<std::string, std::function<Value(const xb::Error&)>> kReaders = {
        {"GENCODE", [](const xb::Error& e) { return Value::integer(e.gen_code); }},
        {"SUBSYSTEM", [](const xb::Error& e) { return Value::str(e.sub_system); }},
        {"SUBCODE", [](const xb::Error& e) { return Value::integer(e.sub_code); }},
        {"SEVERITY", [](const xb::Error& e) { return Value::integer(static_cast<int>(e.severity)); }},
        {"DESCRIPTION", [](const xb::Error& e) { return Value::str(e.description); }},
        {"OPERATION", [](const xb::Error& e) { return Value::str(e.operation); }},
        {"FILENAME", [](const xb::Error& e) { return Value::str(e.filename); }},
        {"OSCODE", [](const xb::Error& e) { return Value::integer(e.os_code); }},
        {"CANRETRY", [](const xb::Error& e) { return Value::logical(e.can_retry); }},
        {"CANDEFAULT", [](const xb::Error& e) { return Value::logical(e.can_default); }},
        {"TRIES", [](const xb::Error& e) { return Value::integer(e.tries); }},
        {"ARGS", [](const xb::Error& e) { return Value::array(e.args); }},
        {"CARGO", [](const xb::Error& e) { return e.cargo; }},
    };
    auto it = kReaders.find(message);
    // false tells the caller that the message is unknown; result is left untouched.
    if (it == kReaders.end()) return false;
    result = it->second(*e_);
    return true;
  }

  const std::shared_ptr<xb::Error>& error() const { return e_; }

 private:
  std::shared_ptr<xb::Error> e_;
};

}  // namespace

Value error_object(std::shared_ptr<xb::Error> e) { return Value::object(std::make_shared<ErrorObject>(std::move(e))); }

std::shared_ptr<xb::Error> error_of(const Value& v) {
  if (!v.is_object()) return nullptr;
  // dynamic_cast gives null for an object of any other class, so such a value yields nullptr.
  auto* obj = dynamic_cast<ErrorObject*>(v.o().get());
  return obj ? obj->error() : nullptr;
}

}  // namespace ui
