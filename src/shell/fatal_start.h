// How the start-up ends the program on a fatal path: it shows the message
// through the routine of that name (MSGSTOP, ALERT: the kit's message boxes,
// reached by name), marks the start as failed (LERRORINIC, so that the exit
// procedure leaves the terminal registry alone) and unwinds with
// xb::QuitRequest to the entry procedure.
#pragma once

#include <string_view>

#include "xbase/value.h"

namespace shell {

// Calls `routine` by name with `args` when it is registered; otherwise writes
// the first argument to standard error (UTF-8), so a start without a screen
// still says why it stopped.
void show_by_name(std::string_view routine, xb::Args args);

[[noreturn]] void end_start(std::string_view routine, xb::Args args);

}  // namespace shell
