// Error: the run-time error object, and the installable error handler.
//
// Anything a user or a script can cause (a bad expression, an unknown
// routine, a type mismatch, a file that will not open) becomes an Error. The
// failing operation hands it to raise(), which asks the installed handler;
// the handler answers Retry (the operation tries again), Default (the
// operation goes on with its default result) or Quit (the program ends: a
// QuitRequest is thrown and unwinds to the entry procedure).
//
// BEGIN SEQUENCE / BREAK: code that must abandon a step throws BreakSignal
// (carrying the BREAK value) and the sequence catches it.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "xbase/value.h"

namespace xb {

enum class Severity { Warning = 1, Error = 2, Catastrophic = 3 };

// The usual xBase generic error codes.
enum GenCode {
  EG_ARG = 1,
  EG_BOUND = 2,
  EG_STROVERFLOW = 3,
  EG_NUMOVERFLOW = 4,
  EG_ZERODIV = 5,
  EG_NUMERR = 6,
  EG_SYNTAX = 7,
  EG_COMPLEXITY = 8,
  EG_MEM = 11,
  EG_NOFUNC = 12,
  EG_NOMETHOD = 13,
  EG_NOVAR = 14,
  EG_NOALIAS = 15,
  EG_NOVARMETHOD = 16,
  EG_BADALIAS = 17,
  EG_DUPALIAS = 18,
  EG_CREATE = 20,
  EG_OPEN = 21,
  EG_CLOSE = 22,
  EG_READ = 23,
  EG_WRITE = 24,
  EG_PRINT = 25,
  EG_UNSUPPORTED = 30,
  EG_LIMIT = 31,
  EG_CORRUPTION = 32,
  EG_DATATYPE = 33,
  EG_DATAWIDTH = 34,
  EG_NOTABLE = 35,
  EG_NOORDER = 36,
  EG_SHARED = 37,
  EG_UNLOCKED = 38,
  EG_READONLY = 39,
  EG_APPENDLOCK = 40,
  EG_LOCK = 41,
};

struct Error {
  Severity severity = Severity::Error;
  int gen_code = 0;
  std::string sub_system = "BASE";
  int sub_code = 0;
  std::string description;  // Spanish, shown to the user
  std::string operation;    // what was being done (a function name, an operator)
  std::string filename;
  Args args;
  int os_code = 0;
  bool can_retry = false;
  bool can_default = false;
  int tries = 0;
  Value cargo;
};

using ErrorPtr = std::shared_ptr<Error>;

enum class ErrorAction { Retry, Default, Quit };

// The handler sees the error at the point of failure. With no handler
// installed raise() answers Default when the error allows it, else Quit.
using ErrorHandler = std::function<ErrorAction(Error&)>;

// Installs a handler and returns the previous one.
ErrorHandler set_error_handler(ErrorHandler handler);
const ErrorHandler& error_handler();

// Hands the error to the handler at the point of failure and returns its
// answer, which the failing operation must act on. Retry comes back only for
// an error that can be retried and Default only for one that can be
// defaulted; any other answer ends the program: QuitRequest is thrown.
ErrorAction raise(Error& e);
// A failure the user must see after the operation settled it (nothing
// written, or everything put back): handed to the handler, which shows and
// logs it; its default lets the caller go on and return its result.
void raise_failure(const std::string& operation, const std::string& description, int gen_code = EG_WRITE);

// Thrown to unwind an error that cannot be retried or defaulted; the
// evaluator's boundary (or the caller of a routine by name) catches it and
// calls raise() where the operation can act on the answer.
class XbError : public std::runtime_error {
 public:
  explicit XbError(ErrorPtr e);
  const ErrorPtr& error() const { return err_; }
 private:
  ErrorPtr err_;
};

// Convenience: builds an Error and throws it as XbError.
[[noreturn]] void throw_error(int gen_code, std::string description,
                              std::string operation = {}, Args args = {},
                              std::string sub_system = "BASE", int sub_code = 0);

// The program asked to end (the handler's Quit, or QUIT).
struct QuitRequest {
  int exit_code = 0;
};

// BREAK [value] inside BEGIN SEQUENCE.
struct BreakSignal {
  Value value;
};

}  // namespace xb
