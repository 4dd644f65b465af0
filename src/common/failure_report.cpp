#include "common/failure_report.h"

namespace common {

void report_failure(const std::string& operation, const std::string& description, int gen_code) {
  xb::raise_failure(operation, description, gen_code);
}

}  // namespace common
