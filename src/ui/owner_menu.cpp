/*
 * Paints owner-drawn menu items. OwnerMenuLook::measure sizes each item, and paint draws the
 * background, the gradient band of pop-up items, a bordered gradient highlight, separators, check
 * marks and the prompt with its underlined letter. The gradients come from gradient_strips,
 * exposed with light_color and menu_prompt_text as pure helpers. main_menu_colors gives the main
 * window's colour set, and apply_owner_menus installs the look on a frame.
 */
#include "ui/owner_menu.h"

#include <cmath>
#include <cstdlib>

#include "kit/frame.h"
#include "kit/painter.h"

namespace ui {

namespace {

// This is the integer step per pixel, and a non-positive extent gives 0. Example: 0 to 255 over 22
// pixels steps by 11, so the last strip is 231 and the end colour is not reached exactly.
int channel_step(int from, int to, int extent) { return extent > 0 ? std::abs(to - from) / extent : 0; }

// Moves one channel a step towards `to` without passing it, then clamps to 0..255; a zero step
// leaves the channel as it is.
int move_towards(int c, int to, int step) {
  int v = c < to ? c + step : c > to ? c - step : c;
  if ((c < to && v > to) || (c > to && v < to)) v = to;
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

// One-pixel strips across the direction of the gradient.
void paint_gradient(kit::Painter& p, int x, int y, int w, int h, kit::Color start, kit::Color end,
                    bool left_to_right) {
  // Left to right, the extent is the width and the strips are vertical lines; otherwise the extent
  // is the height and the strips are horizontal lines.
  const int extent = left_to_right ? w : h;
  const auto strips = gradient_strips(start, end, extent);
  for (int i = 0; i < extent; ++i) {
    if (left_to_right) p.fill(x + i, y, 1, h, strips[i]);
    else p.fill(x, y + i, w, 1, strips[i]);
  }
}

// The prompt without its "&" marks ("&&" is one "&"), and the position of
// the letter to underline (-1 when none).
std::string plain_prompt(const std::string& s, int& underline) {
  std::string out;
  underline = -1;
  // A trailing lone "&" stays as text because nothing follows it. Only the first marked letter is
  // underlined. Example: "Sa&lir && fin" gives "Salir & fin" with the underline at 2.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) {
      ++i;
      if (s[i] != '&' && underline < 0) underline = static_cast<int>(out.size());
    }
    out += s[i];
  }
  return out;
}

void draw_prompt(kit::Painter& p, int x, int y, const std::string& prompt, kit::Color c) {
  int u = -1;
  const std::string text = plain_prompt(prompt, u);
  p.text(x, y, text, c);
  // The underline is measured on the plain text so it sits under its letter. It starts after the
  // width of the text before the letter, spans the letter's own width and lies two pixels above
  // the bottom of the text line.
  if (u >= 0) {
    const int ux = x + p.text_width(text.substr(0, u));
    const int uw = p.text_width(text.substr(u, 1));
    const int uy = y + p.text_height() - 2;
    p.line(ux, uy, ux + uw - 1, uy, c);
  }
}

int prompt_width(kit::Painter& p, const std::string& prompt) {
  int u = -1;
  return p.text_width(plain_prompt(prompt, u));
}

}  // namespace

std::string menu_prompt_text(const std::string& prompt) {
  int underline = -1;
  return plain_prompt(prompt, underline);
}

// Example: amount 230 on a channel of 100 gives 100 + 155 * 230 / 255 = 239.8, rounded to 240.
// Amount 0 leaves the colour unchanged and 255 gives white.
kit::Color light_color(int amount, kit::Color c) {
  auto up = [amount](int v) {
    return static_cast<int>(std::lround(v + (255.0 - v) * amount / 255.0));
  };
  return kit::rgb(up(c.r), up(c.g), up(c.b));
}

// A non-positive extent gives an empty list; otherwise exactly `extent` colours, the first being
// `start` itself.
std::vector<kit::Color> gradient_strips(kit::Color start, kit::Color end, int extent) {
  std::vector<kit::Color> out;
  if (extent <= 0) return out;
  const int sr = channel_step(start.r, end.r, extent), sg = channel_step(start.g, end.g, extent),
            sb = channel_step(start.b, end.b, extent);
  int r = start.r, g = start.g, b = start.b;
  for (int i = 0; i < extent; ++i) {
    out.push_back(kit::rgb(r, g, b));
    r = move_towards(r, end.r, sr);
    g = move_towards(g, end.g, sg);
    b = move_towards(b, end.b, sb);
  }
  return out;
}

MenuColors main_menu_colors() {
  const kit::Color band_end = kit::from_number(11441504);
  MenuColors c;
  c.menu = kit::from_number(16448250);
  c.text = kit::from_number(0);
  c.band_right = band_end;
  // The band's left edge is a strong light tint of its right edge, so the band pales towards the
  // left.
  c.band_left = light_color(230, band_end);
  c.hilite_top = kit::from_number(12775167);
  c.hilite_bottom = kit::from_number(19328767);
  c.hilite_text = kit::from_number(0);
  c.hilite_border = kit::from_number(0);
  return c;
}

OwnerMenuLook::OwnerMenuLook(MenuColors colors, kit::Color bar_background)
    : colors_(colors), bar_background_(bar_background) {}

void OwnerMenuLook::measure(const kit::MenuItemState& item, int& w, int& h) {
  // Separators become 6 high and keep their width. Other pop-up items are 22 high and gain the
  // band's width plus 8.
  if (item.bar) return;  // the bar's own height and the prompt's width
  if (item.separator) {
    h = 6;
    return;
  }
  h = 22;
  w += kBandWidth + 8;  // room for the band beside the platform's margins
}

void OwnerMenuLook::paint(kit::Painter& p, const kit::MenuItemState& it) {
  const MenuColors& c = colors_;
  const int left = it.x, top = it.y, right = it.x + it.w, bottom = it.y + it.h;
  // Only a selected item that is enabled and not a separator is highlighted.
  const bool lit = it.selected && it.enabled && !it.separator;
  kit::Color text = it.enabled ? c.text : kDisabledMenuText;

  p.fill(left, top, it.w, it.h, c.menu);
  if (!it.bar) {
    // The band runs one pixel past the item so consecutive items join.
    paint_gradient(p, left, top - 1, kBandWidth, it.h + 2, c.band_left, c.band_right, true);
  }
  if (lit) {
    text = c.hilite_text;
    if (it.bar) {
      // On the bar, the highlight stops 4 pixels short of the right edge. The top 3x3 corner there
      // is refilled with the menu colour, and the strip below it is painted as a shadow.
      const int hr = right - 4, hb = bottom - 1;
      paint_gradient(p, left + 1, top + 1, hr - left - 1, hb - top - 1, c.hilite_top, c.hilite_bottom, false);
      p.rect(left + 1, top + 1, hr - left - 1, hb - top - 1, c.hilite_border);
      p.fill(right - 3, top, 3, 3, c.menu);
      p.fill(right - 3, top + 3, 3, it.h - 3, kButtonShadow);
    } else {
      // In pop-ups, the highlight starts just right of the band so the band stays visible under
      // it.
      const int hl = left + kBandWidth + 1, hr = right - 1, hb = bottom - 2;
      paint_gradient(p, hl, top + 1, hr - hl, hb - top - 1, c.hilite_top, c.hilite_bottom, false);
      p.rect(hl, top + 1, hr - hl, hb - top - 1, c.hilite_border);
    }
  }
  if (it.separator) {
    // A visible line across the item, in the band's darker colour.
    const int y = top + it.h / 2;
    p.line(left + kBandWidth + 4, y, right - 5, y, c.band_right);
    return;
  }
  if (!it.bar && it.checked) {
    // A check mark in the band.
    p.line(left + 5, top + 11, left + 9, top + 15, text, 2);
    p.line(left + 9, top + 15, left + 16, top + 6, text, 2);
  }
  // Text is centred vertically, and bar prompts are also centred across the item.
  const int ty = top + (it.h - p.text_height()) / 2;
  if (it.bar) {
    const int tw = prompt_width(p, it.text);
    draw_prompt(p, left + (it.w - tw) / 2, ty, it.text, text);
    return;
  }
  const int tx = left + kBandWidth + 4;
  // A tab separates the prompt from its accelerator text, which is right-aligned 8 pixels from the
  // item's right edge.
  const size_t tab = it.text.find('\t');
  if (tab == std::string::npos) {
    draw_prompt(p, tx, ty, it.text, text);
  } else {
    draw_prompt(p, tx, ty, it.text.substr(0, tab), text);
    const std::string acc = it.text.substr(tab + 1);
    draw_prompt(p, right - 8 - prompt_width(p, acc), ty, acc, text);
  }
}

void apply_owner_menus(kit::Frame& frame, const MenuColors& colors, kit::Color bar_background) {
  // The frame gets a new shared look holding its own copy of the colours.
  frame.set_menu_look(std::make_shared<OwnerMenuLook>(colors, bar_background));
}

}  // namespace ui
