// Painter: what a Canvas control's paint function draws with. Coordinates in
// pixels from the control's top-left corner; texts CP1252.
#pragma once

#include <string>

#include "kit/color.h"
#include "kit/pixel_image.h"

namespace kit {

class Painter {
 public:
  virtual ~Painter() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual void fill(int x, int y, int w, int h, Color c) = 0;
  // A linear gradient from `start` to `end`, top to bottom (or left to
  // right when `horizontal`).
  virtual void gradient(int x, int y, int w, int h, Color start, Color end, bool horizontal) = 0;
  virtual void line(int x1, int y1, int x2, int y2, Color c, int pen_width = 1) = 0;
  virtual void rect(int x, int y, int w, int h, Color c, int pen_width = 1) = 0;
  virtual void set_font(const std::string& face, int height, bool bold = false) = 0;
  virtual void text(int x, int y, const std::string& text, Color c) = 0;  // y = top
  virtual int text_width(const std::string& text) const = 0;
  virtual int text_height() const = 0;
  virtual void image(int x, int y, const std::string& file) = 0;
  // A bitmap already loaded (tree bitmaps, masked to the background).
  virtual void pixels(int x, int y, const PixelImage& img) { (void)x, (void)y, (void)img; }
  // One pixel: dotted lines are drawn a pixel at a time.
  virtual void dot(int x, int y, Color c) { fill(x, y, 1, 1, c); }
};

}  // namespace kit
