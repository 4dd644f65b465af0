// The script binding of a document option's pending picker: a routine
// `again := ZQENC...(@leave)` that shows the pending documents, returns
// whether the picker should show again and says through `leave` that the
// option is left.
#pragma once

#include "xbase/functions.h"
#include "xbase/references.h"
#include "xbase/value.h"

namespace sales {

inline xb::Native picker_routine(bool (*routine)(bool& leave)) {
  return [routine](xb::Args& a) {
    bool leave = false;
    const bool again = routine(leave);
    xb::set_ref_arg(a, 0, xb::Value::logical(leave));
    return xb::Value::logical(again);
  };
}

}  // namespace sales
