/*
 * Keeps the native routines in a static map keyed by upper_name, so names match regardless of
 * case.
 */
#include "xbase/functions.h"

#include <algorithm>
#include <unordered_map>

#include "xbase/error.h"
#include "xbase/memvars.h"

namespace xb {

namespace {
std::unordered_map<std::string, Native>& table() {
  static std::unordered_map<std::string, Native> t;
  return t;
}
}  // namespace

bool register_function(std::string_view name, Native fn) {
  // emplace keeps an existing entry, so a duplicate name is refused and returns false.
  return table().emplace(upper_name(name), std::move(fn)).second;
}

int register_functions(const std::vector<FunctionEntry>& rows) {
  int n = 0;
  // Counts only names newly added; duplicates add nothing.
  for (const auto& r : rows) n += register_function(r.name, r.fn) ? 1 : 0;
  return n;
}

const Native* find_function(std::string_view name) {
  auto& t = table();
  auto it = t.find(upper_name(name));
  return it == t.end() ? nullptr : &it->second;
}

bool function_exists(std::string_view name) { return find_function(name) != nullptr; }

std::vector<std::string> function_names() {
  std::vector<std::string> names;
  names.reserve(table().size());
  for (const auto& entry : table()) names.push_back(entry.first);
  // The map's order is arbitrary; sorting gives a stable list.
  std::sort(names.begin(), names.end());
  return names;
}

Value call_function(std::string_view name, Args& args) {
  const Native* fn = find_function(name);
  // An unknown name throws EG_NOFUNC with the uppercased name and the arguments.
  if (!fn)
    throw_error(EG_NOFUNC, "Función no definida: " + upper_name(name), upper_name(name), args);
  // The frame, named after the routine, lives exactly as long as the call.
  PrivateFrame frame{name};
  return (*fn)(args);
}

Value call_function(std::string_view name, Args&& args) { return call_function(name, args); }

}  // namespace xb
