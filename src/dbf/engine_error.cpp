#include "dbf/engine_error.h"

#include <memory>

namespace dbf {

xb::Error runtime_error(const DbfError& e, int gen_code, const std::string& operation, const std::string& file,
                        const std::string& description) {
  xb::Error err;
  err.gen_code = gen_code;
  err.sub_system = "DBFCDX";
  err.description = description.empty() ? std::string(e.what()) : description;
  err.operation = operation;
  err.filename = file;
  err.os_code = e.os_code();
  return err;
}

void throw_runtime_error(const DbfError& e, int gen_code, const std::string& operation, const std::string& file,
                         const std::string& description) {
  throw xb::XbError(std::make_shared<xb::Error>(runtime_error(e, gen_code, operation, file, description)));
}

bool retry_with_handler(const std::function<void()>& step, int gen_code, const std::string& operation,
                        const std::string& file, const std::function<std::string(const DbfError&)>& describe) {
  // raise() counts the tries in the error it is given, so one error object
  // lives across the attempts.
  xb::Error err;
  for (;;) {
    try {
      step();
      return true;
    } catch (const DbfError& e) {
      const int tries = err.tries;
      err = runtime_error(e, gen_code, operation, file, describe ? describe(e) : std::string());
      err.tries = tries;
      err.can_retry = true;
      err.can_default = true;
      if (xb::raise(err) != xb::ErrorAction::Retry) return false;
    }
  }
}

}  // namespace dbf
