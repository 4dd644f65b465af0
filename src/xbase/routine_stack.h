// The names of the running routines, innermost first, as the call frames
// hold them (xbase/memvars.h: every routine called by name, every compiled
// procedure and the native routines that open a frame of their own).
//
// Routines that must behave differently when some other routine is running
// (an option that disables lookups while it rebuilds balances, a dispatcher
// that must not run inside itself) ask here instead of keeping flags.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xb {

// Names of the running routines, level 0 (the running one) first.
std::vector<std::string> running_routines();

// True when a frame named `name` (any case) is at a level from `from_level`
// (0: the running routine itself, 1: its caller) up to `from_level +
// levels - 1`; levels < 0 looks through the whole stack.
bool routine_among_callers(std::string_view name, int from_level = 1, int levels = -1);

// How many frames carry the name: more than one means the routine runs
// inside itself.
int routine_depth_count(std::string_view name);

}  // namespace xb
