/*
 * Keeps a registry of live device contexts so routines called by name can reach a painter by
 * number, and implements the gradient fill and the image drawing. A DeviceContext adds its handle
 * when built and removes it when destroyed. The by-name wrappers turn a numeric argument into a
 * painter through that registry; PAINTDEGRADE also accepts a dialog, on which it installs a paint
 * handler instead of drawing at once.
 */
#include "ui/drawing.h"

#include <algorithm>

#include "kit/dialog.h"
#include "kit/painter.h"
#include "ui/objects.h"
#include "ui/registration.h"
#include "xbase/functions.h"

namespace ui {

namespace {
struct LiveContext {
  long handle;
  kit::Painter* painter;
};
std::vector<LiveContext>& live_contexts() {
  // The list is allocated once and never freed, so it stays usable during static destruction.
  static auto* v = new std::vector<LiveContext>();
  return *v;
}
// Incremented before each use and never decremented, so no handle is issued twice.
long g_next_dc = 0x5DC0000;
}  // namespace

DeviceContext::DeviceContext(kit::Painter& p) : handle_(++g_next_dc) { live_contexts().push_back({handle_, &p}); }

DeviceContext::~DeviceContext() {
  std::erase_if(live_contexts(), [this](const LiveContext& c) { return c.handle == handle_; });
}

kit::Painter* painter_of_dc(long handle) {
  for (const LiveContext& c : live_contexts())
    if (c.handle == handle) return c.painter;
  return nullptr;
}

std::vector<kit::Color> degrade_bands(int height, int band, kit::Color start, bool upward, bool turn) {
  std::vector<kit::Color> out;
  if (band <= 0 || height <= 0) return out;
  int n = height / band;
  // Height 100 with band 10 gives n = 10 and 11 colours; height 110 gives 11, dropped to 10, so
  // again 11 colours.
  if (n % 2 != 0) --n;
  int r = start.r, g = start.g, b = start.b;
  bool up = upward;
  for (int i = 0; i <= n; ++i) {
    out.push_back(kit::rgb(r, g, b));
    const int d = up ? 1 : -1;
    r = std::clamp(r + d, 0, 255);
    g = std::clamp(g + d, 0, 255);
    b = std::clamp(b + d, 0, 255);
    // With n = 10 the flip follows the fifth band's step, so the sixth band is the extreme (start
    // ± 5) and the later bands step back.
    if (turn && i + 1 == n / 2) up = !up;
  }
  return out;
}

void PAINTDEGRADE(kit::Painter& p, kit::Color color, int band, bool solid, bool upward, bool turn) {
  if (solid || band <= 0) {
    p.fill(0, 0, p.width(), p.height(), color);
    return;
  }
  const auto bands = degrade_bands(p.height(), band, color, upward, turn);
  // Each band is `band` pixels tall from the top, so the n + 1 bands can reach up to one band past
  // the painter's height.
  for (size_t i = 0; i < bands.size(); ++i)
    p.fill(0, static_cast<int>(i) * band, p.width(), band, bands[i]);
}

bool DRAWALPHA(kit::Painter& p, const std::string& image, int row, int column) {
  p.image(column, row, image);
  return true;
}

namespace {

using xb::Args;
using xb::Value;

kit::Painter* painter_arg(const Value& v) { return v.is_num() ? painter_of_dc(static_cast<long>(v.n())) : nullptr; }

// PAINTDEGRADE(target, colour, band height, solid, upward, turn).
Value paint_degrade_by_name(Args& a) {
  const kit::Color color = kit::from_number(static_cast<long>(xb::arg(a, 1).n()));
  const int band = xb::arg(a, 2).is_num() ? static_cast<int>(xb::arg(a, 2).n()) : 1;
  const bool solid = xb::arg(a, 3).l(), upward = xb::arg(a, 4).l(), turn = xb::arg(a, 5).l();
  if (kit::Painter* p = painter_arg(xb::arg(a, 0))) {
    PAINTDEGRADE(*p, color, band, solid, upward, turn);
    return Value::logical(true);
  }
  if (kit::Dialog* d = dialog_in(xb::arg(a, 0))) {
    // The arguments are captured by value, so every repaint recomputes the gradient from them.
    d->on_paint([=](kit::Painter& p) { PAINTDEGRADE(p, color, band, solid, upward, turn); });
    return Value::logical(true);
  }
  return Value::logical(false);  // nothing to paint on
}

// DRAWALPHA(device context, image, row, column).
Value draw_alpha_by_name(Args& a) {
  kit::Painter* p = painter_arg(xb::arg(a, 0));
  const Value& image = xb::arg(a, 1);
  if (!p || !image.is_str()) return Value::logical(false);
  return Value::logical(DRAWALPHA(*p, image.s(), static_cast<int>(xb::arg(a, 2).n()),
                                  static_cast<int>(xb::arg(a, 3).n())));
}

}  // namespace

void register_drawing_functions() {
  xb::register_functions({
      {"PAINTDEGRADE", paint_degrade_by_name},
      {"DRAWALPHA", draw_alpha_by_name},
  });
}

}  // namespace ui
