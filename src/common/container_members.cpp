#include "common/container_members.h"

#include "xbase/error.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace common {

using xb::Value;

namespace {

// Sends the message; false when the container is missing or refuses it
// (an unknown member raises inside the container).
bool send(const std::string& container, const std::string& message, xb::Args& args, Value& result) {
  const Value c = xb::get_var(container);
  if (!c.is_object()) return false;
  try {
    return c.o()->send(message, args, result);
  } catch (const xb::XbError&) {
    return false;
  }
}

}  // namespace

Value container_member(const std::string& container, const std::string& member) {
  xb::Args none;
  Value result;
  return send(container, xb::upper_name(member), none, result) ? result : Value();
}

bool container_flag(const std::string& container, const std::string& member) {
  const Value v = container_member(container, member);
  return v.is_logical() && v.l();
}

bool set_container_member(const std::string& container, const std::string& member, const Value& v) {
  xb::Args args{v};
  Value result;
  return send(container, "_" + xb::upper_name(member), args, result);
}

bool special_customer_is(std::string_view library) {
  if (!container_flag("OAEXT1", "lHayCliEsp")) return false;
  const Value dll = container_member("OAEXT1", "cDllClie");
  return dll.is_str() && xb::upper_text(dll.s()).find(xb::upper_text(library)) != std::string::npos;
}

}  // namespace common
