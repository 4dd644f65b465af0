/*
 * Keeps the installed error handler and turns an Error into an answer. raise() asks the handler,
 * narrows the answer to what the error permits, and throws QuitRequest for Quit. throw_error()
 * instead builds a shared Error and throws it as XbError.
 */
#include "xbase/error.h"

namespace xb {

namespace {
ErrorHandler& handler_slot() {
  static ErrorHandler h;
  return h;
}
}  // namespace

ErrorHandler set_error_handler(ErrorHandler handler) {
  ErrorHandler old = std::move(handler_slot());
  handler_slot() = std::move(handler);
  return old;
}

const ErrorHandler& error_handler() { return handler_slot(); }

ErrorAction raise(Error& e) {
  // Counted before the handler runs, so the first call shows one try.
  ++e.tries;
  const ErrorHandler& h = handler_slot();
  ErrorAction a = h ? h(e) : (e.can_default ? ErrorAction::Default : ErrorAction::Quit);
  // A forbidden Retry falls to Default, and a forbidden Default falls to Quit.
  if (a == ErrorAction::Retry && !e.can_retry) a = e.can_default ? ErrorAction::Default : ErrorAction::Quit;
  if (a == ErrorAction::Default && !e.can_default) a = ErrorAction::Quit;
  if (a == ErrorAction::Quit) throw QuitRequest{1};
  return a;
}

void raise_failure(const std::string& operation, const std::string& description, int gen_code) {
  Error e;
  e.gen_code = gen_code;
  e.description = description;
  e.operation = operation;
  e.can_default = true;
  raise(e);
}

XbError::XbError(ErrorPtr e)
    : std::runtime_error(e ? e->description : std::string("error")), err_(std::move(e)) {}

void throw_error(int gen_code, std::string description, std::string operation, Args args,
                 std::string sub_system, int sub_code) {
  auto e = std::make_shared<Error>();
  e->gen_code = gen_code;
  e->description = std::move(description);
  e->operation = std::move(operation);
  e->args = std::move(args);
  e->sub_system = std::move(sub_system);
  // A zero sub_code reuses gen_code.
  e->sub_code = sub_code ? sub_code : gen_code;
  throw XbError(std::move(e));
}

}  // namespace xb
