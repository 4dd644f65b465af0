// A failure the user must know of, told after the routine has settled it
// (nothing written, or everything put back): it goes to the error handler,
// which shows it and logs it like any runtime error, so it is never only on
// screen. The handler's default lets the caller go on and return its
// result; its Quit ends the program as for any other error.
//
// A refusal because another terminal holds what the routine needs ("en
// uso": a table open exclusively, a lock the user gave up waiting for) is
// no failure of the program: the user can act on it, by waiting or by
// asking at the other terminal. It is told in a plain message that says
// what is in use and what to do, and nothing is logged.
#pragma once

#include <string>

#include "xbase/error.h"

namespace common {

void report_failure(const std::string& operation, const std::string& description, int gen_code = xb::EG_WRITE);

// The plain message of a refusal for something in use at another terminal
// (title "Atención.....").
void tell_in_use(const std::string& text);

}  // namespace common
