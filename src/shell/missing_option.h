// Options whose routine is not in this version yet: the user is told so in
// the words of the menu or button they chose, and which part of the program
// will bring it, never with the routine's internal name.
#pragma once

#include <string>

#include "xbase/value.h"

namespace shell {

// The routine a menu action calls: the name before the first "(" of an
// action such as "ZQINI11()" or "{|| ZQINI11() }"; empty when the action
// is no plain call.
std::string called_routine(const std::string& action);

// The message shown for an option (its text, "&" marks dropped) whose
// routine is missing.
std::string unavailable_text(const std::string& option, const std::string& routine);

// Shows unavailable_text in an information box.
void tell_option_unavailable(const std::string& option, const std::string& routine);

// Runs the routine by name when it is registered (an error it raises goes
// to the error handler); otherwise tells the user the option is not
// available yet.
void run_option(const std::string& option, const std::string& routine, xb::Args args = {});

}  // namespace shell
