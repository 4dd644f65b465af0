// Calls to routines another part of the program brings (the product card,
// the lookup-table rebuild): by name when registered, else the user is told
// in words that the option is not available yet. The program installs its
// own teller (the same words as its menus); without one a plain notice
// shows.
#pragma once

#include <functional>
#include <string>

#include "xbase/value.h"

namespace ui {

using UnavailableTeller = std::function<void(const std::string& option, const std::string& routine)>;
void set_unavailable_teller(UnavailableTeller teller);

// Runs `routine` by name with `args` when registered; otherwise tells the
// user that `option` is not available. Returns the routine's result (NIL
// when it did not run).
xb::Value call_or_tell_missing(const std::string& option, const std::string& routine, xb::Args args = {});

}  // namespace ui
