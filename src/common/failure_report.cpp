#include "common/failure_report.h"

#include "kit/msgbox.h"

namespace common {

void report_failure(const std::string& operation, const std::string& description, int gen_code) {
  xb::raise_failure(operation, description, gen_code);
}

void tell_in_use(const std::string& text) { kit::msg_stop(text, "Atención....."); }

}  // namespace common
