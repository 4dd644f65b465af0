// Engine faults as runtime errors. Code that runs table work for a user or a
// script turns a DbfError into the runtime's Error here, so the error handler
// always sees one shape (subsystem "DBFCDX", the operating-system code, the
// file), and the loop that
// hands a failing step to the handler until it succeeds or the handler says
// to go on without it is written once.
#pragma once

#include <functional>
#include <string>

#include "dbf/index_bag.h"
#include "dbf/table.h"
#include "xbase/error.h"

namespace dbf {

// The runtime error for an engine fault; `description` replaces the
// engine's own text when given. The handler reads the general code with the
// operating-system code (an open refused with code 32 is a table another
// terminal holds), so callers choose the general code.
xb::Error runtime_error(const DbfError& e, int gen_code, const std::string& operation,
                        const std::string& file = {}, const std::string& description = {});

// Throws the runtime error for an engine fault (nothing but an xb::Error
// leaves a routine called by name).
[[noreturn]] void throw_runtime_error(const DbfError& e, int gen_code, const std::string& operation,
                                      const std::string& file = {}, const std::string& description = {});

// Runs `step`; each engine fault goes to the error handler, whose Retry runs
// the step again and whose Default gives up. True when the step ran.
// `describe` may word the fault for the user (the engine's text otherwise).
bool retry_with_handler(const std::function<void()>& step, int gen_code, const std::string& operation,
                        const std::string& file = {},
                        const std::function<std::string(const DbfError&)>& describe = {});

// Runs table work from a routine reachable by name and turns the engine's
// own failures into runtime errors: a table another terminal holds is
// EG_SHARED, anything else EG_CORRUPTION.
template <class F>
auto engine_call(const char* operation, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const DbfError& e) {
    throw_runtime_error(e, e.os_code() == kSharingViolation ? xb::EG_SHARED : xb::EG_CORRUPTION, operation);
  }
}

}  // namespace dbf
