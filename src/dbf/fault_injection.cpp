#include "dbf/fault_injection.h"

namespace dbf {

namespace {
FaultInjection* installed = nullptr;
}  // namespace

FaultInjection* FaultInjection::install(FaultInjection* f) {
  FaultInjection* before = installed;
  installed = f;
  return before;
}

FaultInjection* fault_injection() { return installed; }

}  // namespace dbf
