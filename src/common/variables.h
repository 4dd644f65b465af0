// Results that shared routines leave in memory variables.
#pragma once

#include <string_view>

#include "xbase/value.h"

namespace common {

// Assigns the visible variable of that name (private or public), or creates
// a public when none exists: a result must outlive the routine that sets it.
void assign_or_publish(std::string_view name, xb::Value v);

}  // namespace common
