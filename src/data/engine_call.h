// engine_call: runs table-engine work from a routine of this library and
// turns the engine's own failures (DbfError) into runtime errors, so nothing
// but an xb::Error leaves a routine called by name.
#pragma once

#include "dbf/engine_error.h"
#include "dbf/table.h"

namespace data {

template <class F>
auto engine_call(const char* operation, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const dbf::DbfError& e) {
    dbf::throw_runtime_error(e, e.os_code() == dbf::kSharingViolation ? xb::EG_SHARED : xb::EG_CORRUPTION,
                             operation);
  }
}

}  // namespace data
