#include "dbf/fault_injection.h"

namespace dbf {

FaultInjection* FaultInjection::install(FaultInjection* f) {
  FaultInjection* before = installed_;
  installed_ = f;
  return before;
}

}  // namespace dbf
