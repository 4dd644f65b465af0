#include "kit/tree_draw.h"

#include <algorithm>

#include "kit/painter.h"

namespace kit {

namespace {
constexpr Color kGrayText = rgb(128, 128, 128);
constexpr Color kButtonText = rgb(0, 0, 0);
constexpr Color kBoxFill = rgb(255, 255, 255);
constexpr Color kHighlight = rgb(0, 0, 128);
constexpr Color kHighlightText = rgb(255, 255, 255);
constexpr int kBoxSize = 9;
constexpr int kBitmapShift = 18;

// Dotted lines: every other pixel, starting on an even coordinate so lines
// of neighbouring rows join into one dotted line.
void dotted_v(Painter& p, int x, int y1, int y2, Color c) {
  if (y1 > y2) std::swap(y1, y2);
  for (int y = y1 + (y1 & 1); y <= y2; y += 2) p.dot(x, y, c);
}
void dotted_h(Painter& p, int x1, int x2, int y, Color c) {
  if (x1 > x2) std::swap(x1, x2);
  for (int x = x1 + (x1 & 1); x <= x2; x += 2) p.dot(x, y, c);
}
void focus_rect(Painter& p, int x, int y, int w, int h, Color c) {
  dotted_h(p, x, x + w - 1, y, c);
  dotted_h(p, x, x + w - 1, y + h - 1, c);
  dotted_v(p, x, y, y + h - 1, c);
  dotted_v(p, x + w - 1, y, y + h - 1, c);
}
}  // namespace

void TREEDRAWITEM(Painter& p, const DrawItemStruct& dis, const std::string& text, int level, int indent,
                  int style, const std::vector<int>& level_flags, int bmp_open, int bmp_close,
                  const std::vector<PixelImage>& bitmaps, bool focus_rect_flag) {
  const RowRect& r = dis.rcItem;
  const int height = r.bottom - r.top;
  if (dis.itemID < 0) {
    focus_rect(p, r.left, r.top, r.right - r.left, height, dis.text);
    return;
  }
  const int text_x0 = r.left + level * indent;
  const int text_w = p.text_width(text);
  if (dis.itemAction == kOdaFocus) {
    if (!dis.on_dialog) focus_rect(p, text_x0, r.top, text_w + 4, height, dis.text);
    return;
  }
  p.fill(r.left, r.top, r.right - r.left, height, dis.back);
  const int mid_y = r.top + height / 2;
  auto column_mid = [&](int l) { return r.left + (l - 1) * indent + indent / 2; };
  const int own = level >= 1 && level <= static_cast<int>(level_flags.size()) ? level_flags[level - 1] : 0;

  if (style & kTreeLines && level >= 1) {
    const int x = column_mid(level);
    const int right = r.left + level * indent;
    const bool first = own & kTreeFirst, last = own & kTreeLast;
    if (first && level == 1 && !last) dotted_v(p, x, mid_y, r.bottom - 1, kGrayText);
    else if (last && !(first && level == 1)) dotted_v(p, x, r.top, mid_y, kGrayText);
    else if (!last) dotted_v(p, x, r.top, r.bottom - 1, kGrayText);
    dotted_h(p, x, right - 1, mid_y, kGrayText);
    for (int l = 1; l < level && l <= static_cast<int>(level_flags.size()); ++l)
      if (!(level_flags[l - 1] & kTreeLast)) dotted_v(p, column_mid(l), r.top, r.bottom - 1, kGrayText);
  }
  if (style & kTreeBoxes && level >= 1 && (own & kTreeHasChildren)) {
    const int x = column_mid(level), half = kBoxSize / 2;
    p.fill(x - half, mid_y - half, kBoxSize, kBoxSize, kBoxFill);
    p.rect(x - half, mid_y - half, kBoxSize, kBoxSize, kGrayText);
    p.line(x - 2, mid_y, x + 2, mid_y, kButtonText);
    if (!(own & kTreeOpened)) p.line(x, mid_y - 2, x, mid_y + 2, kButtonText);
  }
  int text_x = text_x0;
  const int shown = (own & kTreeOpened) ? bmp_open : bmp_close;
  if (shown > 0) {
    if (shown <= static_cast<int>(bitmaps.size()) && !bitmaps[shown - 1].empty()) {
      const PixelImage& img = bitmaps[shown - 1];
      p.pixels(text_x, r.top + std::max(0, (height - img.h) / 2), img);
    }
    text_x += kBitmapShift;
  }
  const bool selected = dis.itemState & kOdsSelected;
  const Color fore = selected ? kHighlightText : dis.text;
  const Color back = selected ? kHighlight : dis.back;
  p.fill(text_x, r.top, text_w + 4, height, back);
  p.text(text_x + 2, r.top + 1, text, fore);
  if ((dis.itemState & kOdsFocus) || (selected && focus_rect_flag))
    focus_rect(p, text_x, r.top, text_w + 4, height, selected ? kHighlightText : dis.text);
}

int LBXGETID(const DrawItemStruct& dis) { return dis.itemID; }

RowRect LBGETRECT(const TTreeView& tree, int row) { return tree.GetRect(row); }

Point LPTODP(const Point& origin, const Point& logical) { return {logical.x - origin.x, logical.y - origin.y}; }

}  // namespace kit
