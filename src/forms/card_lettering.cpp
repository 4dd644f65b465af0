#include "forms/card_lettering.h"

#include <algorithm>

namespace common {

namespace {
constexpr kit::Color kLight{255, 255, 255}, kDark{128, 128, 128}, kDarker{64, 64, 64};
constexpr kit::Color kBandTop{16, 48, 120}, kBandBottom{60, 90, 160};
constexpr kit::Color kGold{240, 180, 36}, kShadow{12, 24, 60};
}  // namespace

void raised_frame(kit::Painter& p, const kit::Rect& r) {
  const int x2 = r.x + r.w - 1, y2 = r.y + r.h - 1;
  p.line(r.x, r.y, x2, r.y, kLight);
  p.line(r.x, r.y, r.x, y2, kLight);
  p.line(r.x + 1, r.y + 1, x2 - 1, r.y + 1, kLight);
  p.line(r.x + 1, r.y + 1, r.x + 1, y2 - 1, kLight);
  p.line(r.x, y2, x2, y2, kDarker);
  p.line(x2, r.y, x2, y2, kDarker);
  p.line(r.x + 1, y2 - 1, x2 - 1, y2 - 1, kDark);
  p.line(x2 - 1, r.y + 1, x2 - 1, y2 - 1, kDark);
}

void card_lettering(kit::Controls& dlg, int id, const kit::Rect& where) {
  kit::Canvas c = dlg.canvas(id);
  c.move(where.x, where.y, where.w, where.h);
  c.on_paint([](kit::Painter& p) {
    p.gradient(0, 0, p.width(), p.height(), kBandTop, kBandBottom, false);
    p.set_font("Times New Roman", std::max(12, p.height() - 10), true);
    const std::string word = "ZQ";
    const int x = (p.width() - p.text_width(word)) / 2;
    const int y = (p.height() - p.text_height()) / 2;
    p.text(x + 2, y + 2, word, kShadow);
    p.text(x, y, word, kGold);
    raised_frame(p, {0, 0, p.width(), p.height()});
  });
}

}  // namespace common
