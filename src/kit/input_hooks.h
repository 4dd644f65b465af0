// Process-wide input settings of the kit's windows: the background of the
// edit field that has the focus, a handler that sees every mouse-wheel turn
// before the widget under the mouse does, and the state of the Caps Lock
// and Num Lock keys for the message bar's indicators.
//
// All of them act on every kit window shown after (and while) they are
// set; they are kept by one application-wide event filter. GUI thread only.
#pragma once

#include <functional>
#include <optional>

#include "kit/color.h"

namespace kit {

// The focused edit field (get, memo) shows this background; leaving the
// field puts its own colour back.
void set_focused_edit_color(Color color);
std::optional<Color> focused_edit_color();

// Called for every wheel turn over a kit window with the key state (4
// Shift, 8 Ctrl, 1 and 2 the left and right mouse buttons), the turn
// (120 a notch, positive away from the user) and the mouse position on the
// screen. True: the turn was handled and the widget does not scroll.
using WheelHandler = std::function<bool(int keys, int delta, int x, int y)>;
void set_wheel_handler(WheelHandler handler);
bool has_wheel_handler();

// Caps Lock and Num Lock as this process saw them toggled (both off until
// the first press; the platform offers no way to read them).
struct LockKeys {
  bool caps = false;
  bool num = false;
};
LockKeys lock_keys();

}  // namespace kit
