/*
 * Builds a one-line text of the window's resource and title, then each control that has a text or
 * a value: its id, its kind, its quoted text and any value that differs from the text.
 */
#include "kit/window_view.h"

namespace kit {

std::string WindowView::describe() const {
  std::string out = "ventana \"" + resource() + "\" titulada \"" + title() + "\"";
  for (const auto& c : controls()) {
    if (c.text.empty() && c.value.empty()) continue;
    out += "; " + std::to_string(c.id) + " " + c.kind;
    if (!c.text.empty()) out += " \"" + c.text + "\"";
    if (!c.value.empty() && c.value != c.text) out += " = \"" + c.value + "\"";
  }
  return out;
}

}  // namespace kit
