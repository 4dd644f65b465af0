// The point of sale's pieces call each other by name through the function
// table, so each can come on its own: a routine another piece brings and
// that is not there yet is skipped without a word.
#pragma once

#include <optional>
#include <string_view>

#include "xbase/value.h"

namespace pos {

// The routine's result, or nothing when no routine has that name.
std::optional<xb::Value> call_if_there(std::string_view name, xb::Args& args);
std::optional<xb::Value> call_if_there(std::string_view name, xb::Args&& args = {});

// True unless the routine is there and answered false (a missing routine
// lets the caller go on).
bool allowed_by(std::string_view name);

}  // namespace pos
