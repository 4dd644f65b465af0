/*
 * Reads the call frames through call_depth and proc_name, level 0 being the running routine, and
 * compares names after upper_name so any case matches.
 */
#include "xbase/routine_stack.h"

#include <algorithm>

#include "xbase/memvars.h"

namespace xb {

std::vector<std::string> running_routines() {
  std::vector<std::string> names;
  const int depth = call_depth();
  names.reserve(static_cast<size_t>(depth));
  for (int level = 0; level < depth; ++level) names.push_back(proc_name(level));
  return names;
}

bool routine_among_callers(std::string_view name, int from_level, int levels) {
  const std::string wanted = upper_name(name);
  const int depth = call_depth();
  // from_level 1 with levels 2 checks levels 1 and 2, never past depth - 1; a negative from_level
  // starts at 0.
  const int last = levels < 0 ? depth - 1 : std::min(depth - 1, from_level + levels - 1);
  for (int level = std::max(from_level, 0); level <= last; ++level)
    if (proc_name(level) == wanted) return true;
  return false;
}

int routine_depth_count(std::string_view name) {
  const std::string wanted = upper_name(name);
  int n = 0;
  for (const std::string& running : running_routines()) n += running == wanted ? 1 : 0;
  return n;
}

}  // namespace xb
