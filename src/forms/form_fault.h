// A fault of one row of a card layout or a prompt mask (an expression that
// does not compile, a variable that does not exist), handed to the error
// handler with the row named. The caller leaves that row out, the
// handler's default, so the form still opens.
#pragma once

#include <string>

namespace common {

void form_fault(const std::string& operation, const std::string& description);

}  // namespace common
