// The main window as the screen pieces see it: the kit's main frame
// (kit::main_frame()), whose message bar shows the status text. Without one
// (tests, tools) the status text is only kept and boxes are centred.
#pragma once

#include <string>

namespace ui {

// Writes the message bar when there is a main window; the text is kept
// either way (status_text) so callers and tests can read it.
void set_status_text(const std::string& text);
std::string status_text();

// The identifier of the last menu item chosen (IDMENU shows it); the
// main window's menu records it.
void set_last_menu_id(const std::string& id);
std::string last_menu_id();

// Screen width in pixels (ORESMON:nAncho).
int screen_width();
void set_screen_width(int width);  // the start-up measures it; default 1024

}  // namespace ui
