// The desktop as the program sees it: the client rectangle of the screen
// (without task bars), and its own top-level windows found by title.
// Texts are CP1252. GUI thread only.
#pragma once

#include <string>

namespace kit {

struct DesktopArea {
  int top = 0;
  int left = 0;
  int right = 0;   // right edge
  int bottom = 0;  // bottom edge
};

// The primary screen's available area (offscreen: the virtual screen's).
DesktopArea desktop_area();

// The first visible top-level window of this process (the active one first)
// whose title contains `text` (both upper-cased): restored when minimized,
// raised and activated. False when there is none.
bool bring_to_front(const std::string& text);

// Whether the desktop's clipboard holds something to paste.
bool clipboard_has_content();

// Puts a text (CP1252) on the desktop's clipboard; "" empties it.
void set_clipboard_text(const std::string& text);

}  // namespace kit
