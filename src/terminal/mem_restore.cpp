#include "terminal/mem_restore.h"

#include <filesystem>

#include "xbase/memvars.h"

namespace common {

std::vector<xb::MemVar> read_expected_mem(const std::string& path, const std::vector<ExpectedVar>& expected) {
  std::vector<xb::MemVar> kept;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return kept;
  for (auto& v : xb::read_mem_file(path)) {
    const std::string name = xb::upper_name(v.name);
    for (const ExpectedVar& e : expected) {
      if (e.name != name) continue;
      if (e.types.find(v.value.type_letter()) == std::string::npos) break;
      if (e.accept && !e.accept(v.value)) break;
      kept.push_back({name, std::move(v.value)});
      break;
    }
  }
  return kept;
}

int restore_expected_mem(const std::string& path, const std::vector<ExpectedVar>& expected) {
  auto vars = read_expected_mem(path, expected);
  for (auto& v : vars) xb::declare_public(v.name, v.value, true);
  return static_cast<int>(vars.size());
}

}  // namespace common
