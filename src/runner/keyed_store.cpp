#include "runner/keyed_store.h"

#include <string>
#include <utility>
#include <vector>

#include "xbase/memvars.h"

namespace runner {

namespace {

std::vector<std::pair<std::string, xb::Value>>& store() {
  static std::vector<std::pair<std::string, xb::Value>> s;
  return s;
}

}  // namespace

xb::Value ESTATICA(std::string_view name, std::optional<xb::Value> value) {
  std::string key = xb::upper_name(name);
  for (auto& [k, v] : store()) {
    if (k != key) continue;
    xb::Value old = v;
    if (value) v = std::move(*value);
    return old;
  }
  store().emplace_back(std::move(key), value ? std::move(*value) : xb::Value());
  return xb::Value();
}

}  // namespace runner
