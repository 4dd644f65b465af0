#include "common/form_fault.h"

#include "xbase/error.h"

namespace common {

void form_fault(const std::string& operation, const std::string& description) {
  xb::Error e;
  e.gen_code = xb::EG_ARG;
  e.description = description;
  e.operation = operation;
  e.can_default = true;
  xb::raise(e);
}

}  // namespace common
