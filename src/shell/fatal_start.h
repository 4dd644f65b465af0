// How the start-up ends the program on a fatal path: it shows the message
// through the routine of that name (MSGSTOP, ALERT: the kit's message boxes,
// reached by name) and writes it to standard error, marks the start as
// failed (LERRORINIC, so that the exit procedure leaves the terminal registry
// alone) and unwinds with xb::QuitRequest to the entry procedure.
//
// A start that cannot go on because of a file (a damaged table, a program
// folder that takes no changes) ends through end_start_on_fault(): one
// message, the same for every such file, naming the file and the reason.
#pragma once

#include <string>
#include <string_view>

#include "xbase/error.h"
#include "xbase/value.h"

namespace shell {

// A file the program cannot start without and cannot use: the name the
// installation knows it by, what it holds, and why it cannot be used (the
// engine's or the system's words, Spanish).
struct StartFileFault {
  std::string file;
  std::string what;
  std::string reason;
};

// Calls `routine` by name with `args` when it is registered; otherwise writes
// the first argument to standard error (UTF-8), so a start without a screen
// still says why it stopped.
void show_by_name(std::string_view routine, xb::Args args);

[[noreturn]] void end_start(std::string_view routine, xb::Args args);

// The message of a file fault, as MSGSTOP shows it (CP1252).
std::string start_fault_message(const StartFileFault& fault);

// Ends the start on a file fault: MSGSTOP titled "Error grave.....".
[[noreturn]] void end_start_on_fault(const StartFileFault& fault);

// The message of an error that left the entry procedure unhandled (CP1252).
std::string unhandled_error_message(const xb::Error& e);

}  // namespace shell
