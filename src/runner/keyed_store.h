// ESTATICA(name [, value]): a process-wide keyed store that options use to
// hand values to the lookups they open. The name is upper cased. A new name
// is added holding `value` (NIL when none) and NIL is returned; a known name
// returns the stored value and, when a value is given, stores it afterwards.
// Not thread safe: GUI thread only.
#pragma once

#include <optional>
#include <string_view>

#include "xbase/value.h"

namespace runner {

xb::Value ESTATICA(std::string_view name, std::optional<xb::Value> value = std::nullopt);

}  // namespace runner
