/*
 * Keeps the status text, the last menu identifier and the screen width in file-level variables
 * behind plain setters and getters.
 */
#include "ui/main_window.h"

#include "kit/frame.h"

namespace ui {

namespace {
std::string g_status;
int g_screen_width = 0;
std::string g_last_menu_id;
}  // namespace

void set_status_text(const std::string& text) {
  g_status = text;
  if (kit::Frame* f = kit::main_frame()) f->set_message(text);
}

std::string status_text() {
  kit::Frame* f = kit::main_frame();
  // When there is a main frame, its message bar is read, not g_status.
  return f ? f->message() : g_status;
}

void set_last_menu_id(const std::string& id) { g_last_menu_id = id; }
std::string last_menu_id() { return g_last_menu_id; }

// Any width not above zero counts as unset.
int screen_width() { return g_screen_width > 0 ? g_screen_width : 1024; }
void set_screen_width(int width) { g_screen_width = width; }

}  // namespace ui
