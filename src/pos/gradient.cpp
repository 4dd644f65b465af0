#include "pos/gradient.h"

#include <algorithm>

#include "kit/painter.h"

namespace pos {

namespace {
constexpr int kBand = 3;  // pixels of one shade
}

kit::Color gradient_colour(int y) {
  const int v = std::clamp(255 - std::max(y, 0) / kBand, 0, 255);
  return kit::rgb(v, v, v);
}

void DEGRADADO(kit::Painter& p) {
  for (int y = 0; y < p.height(); y += kBand) p.fill(0, y, p.width(), std::min(kBand, p.height() - y), gradient_colour(y));
}

}  // namespace pos
