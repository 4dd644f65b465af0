// Members of the process-wide containers held in publics (OAP99, OAP3, ...)
// read and set by message, as xBase code does (`OAP99:lFromZqInf`).
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace common {

// The member's value; NIL when the container or the member is missing.
xb::Value container_member(const std::string& container, const std::string& member);
// True when the member is a logical holding true.
bool container_flag(const std::string& container, const std::string& member);
// Assigns the member; false when the container or the member is missing.
bool set_container_member(const std::string& container, const std::string& member, const xb::Value& v);
// Whether start-up loaded a special customer's library whose name contains
// `library` (compared in upper case): OAEXT1 says which one it loaded.
bool special_customer_is(std::string_view library);

}  // namespace common
