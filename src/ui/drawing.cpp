#include "ui/drawing.h"

#include <algorithm>

#include "kit/painter.h"

namespace ui {

std::vector<kit::Color> degrade_bands(int height, int band, kit::Color start, bool upward, bool turn) {
  std::vector<kit::Color> out;
  if (band <= 0 || height <= 0) return out;
  int n = height / band;
  if (n % 2 != 0) --n;
  int r = start.r, g = start.g, b = start.b;
  bool up = upward;
  for (int i = 0; i <= n; ++i) {
    out.push_back(kit::rgb(r, g, b));
    const int d = up ? 1 : -1;
    r = std::clamp(r + d, 0, 255);
    g = std::clamp(g + d, 0, 255);
    b = std::clamp(b + d, 0, 255);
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
  for (size_t i = 0; i < bands.size(); ++i)
    p.fill(0, static_cast<int>(i) * band, p.width(), band, bands[i]);
}

bool DRAWALPHA(kit::Painter& p, const std::string& image, int row, int column) {
  p.image(column, row, image);
  return true;
}

}  // namespace ui
