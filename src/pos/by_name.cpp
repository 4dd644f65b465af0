#include "pos/by_name.h"

#include "xbase/functions.h"

namespace pos {

std::optional<xb::Value> call_if_there(std::string_view name, xb::Args& args) {
  if (!xb::function_exists(name)) return std::nullopt;
  return xb::call_function(name, args);
}

std::optional<xb::Value> call_if_there(std::string_view name, xb::Args&& args) { return call_if_there(name, args); }

bool allowed_by(std::string_view name) {
  const std::optional<xb::Value> v = call_if_there(name);
  return !v || !v->is_logical() || v->l();
}

}  // namespace pos
