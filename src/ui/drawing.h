// Drawing helpers for painted backgrounds: the banded gradient PAINTDEGRADE
// (splash and user dialogs) and DRAWALPHA (an image with its own per-pixel
// transparency, the main window's logo). They draw through a kit Painter,
// so any canvas can use them.
#pragma once

#include <string>
#include <vector>

#include "kit/color.h"

namespace kit {
class Painter;
}

namespace ui {

// A device context: a painter that routines called by name (DRAWALPHA,
// PAINTDEGRADE, MENUDRAWITEM) reach by a handle number while the scope
// lives. Handles are never reused, so a stale handle finds nothing.
class DeviceContext {
 public:
  explicit DeviceContext(kit::Painter& p);
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;
  long handle() const { return handle_; }

 private:
  long handle_;
};
// The painter of a live device context, or nullptr.
kit::Painter* painter_of_dc(long handle);

// The colours of the bands of PAINTDEGRADE over a client area `height`
// high: n = height / band (one less when odd), n + 1 bands from the top;
// after each band every channel moves by 1, up (to 255) with `upward`, else
// down (to 0); with `turn` the direction reverses after band n / 2.
std::vector<kit::Color> degrade_bands(int height, int band, kit::Color start, bool upward, bool turn);

// Fills the painter's area: solid in `color`, or in bands as above.
void PAINTDEGRADE(kit::Painter& p, kit::Color color, int band, bool solid, bool upward, bool turn);

// Draws the image file (its alpha channel kept) at (column, row); true.
bool DRAWALPHA(kit::Painter& p, const std::string& image, int row, int column);

// By name (register_drawing_functions): PAINTDEGRADE's target is a device
// context handle (drawn at once) or a dialog (its background becomes the
// gradient, repainted with it); DRAWALPHA draws on a device context. Both
// answer .F. when there is nothing to draw on.

}  // namespace ui
