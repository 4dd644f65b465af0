#include "common/variables.h"

#include "xbase/memvars.h"

namespace common {

void assign_or_publish(std::string_view name, xb::Value v) {
  if (xb::var_exists(name)) xb::set_var(name, std::move(v));
  else xb::declare_public(name, std::move(v));
}

}  // namespace common
