#include "forms/form_fault.h"

#include "common/failure_report.h"

namespace common {

void form_fault(const std::string& operation, const std::string& description) {
  report_failure(operation, description, xb::EG_ARG);
}

}  // namespace common
