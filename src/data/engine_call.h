// engine_call: runs table-engine work from a routine of this library and
// turns the engine's own failures (DbfError) into runtime errors, so nothing
// but an xb::Error leaves a routine called by name.
#pragma once

#include <memory>
#include <string>

#include "dbf/table.h"
#include "xbase/error.h"

namespace data {

template <class F>
auto engine_call(const char* operation, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const dbf::DbfError& e) {
    xb::Error err;
    err.gen_code = e.os_code() == dbf::kSharingViolation ? xb::EG_SHARED : xb::EG_CORRUPTION;
    err.sub_system = "DBFCDX";
    err.description = e.what();
    err.operation = operation;
    err.os_code = e.os_code();
    throw xb::XbError(std::make_shared<xb::Error>(err));
  }
}

}  // namespace data
