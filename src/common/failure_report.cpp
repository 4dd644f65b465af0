#include "common/failure_report.h"

namespace common {

void report_failure(const std::string& operation, const std::string& description, int gen_code) {
  xb::Error e;
  e.gen_code = gen_code;
  e.description = description;
  e.operation = operation;
  e.can_default = true;
  xb::raise(e);
}

}  // namespace common
