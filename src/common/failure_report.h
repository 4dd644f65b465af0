// A failure the user must know of, told after the routine has settled it
// (nothing written, or everything put back): it goes to the error handler,
// which shows it and logs it like any runtime error, so it is never only on
// screen. The handler's default lets the caller go on and return its
// result; its Quit ends the program as for any other error.
#pragma once

#include <string>

#include "xbase/error.h"

namespace common {

void report_failure(const std::string& operation, const std::string& description, int gen_code = xb::EG_WRITE);

}  // namespace common
