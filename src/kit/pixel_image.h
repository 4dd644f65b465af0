// PixelImage: a bitmap as plain pixels, so a tree's bitmaps can be loaded,
// masked (SETMASKED) and drawn by any Painter without a screen.
#pragma once

#include <string>
#include <vector>

#include "kit/color.h"

namespace kit {

struct PixelImage {
  int w = 0, h = 0;
  std::vector<Color> px;  // row by row
  bool empty() const { return w <= 0 || h <= 0; }
  Color at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// Loads an image by name from the program folder (see load_image in the
// kit's widgets: extension optional). Empty when there is none.
PixelImage load_pixels(const std::string& name);

// Replaces every pixel of the image's top-left colour with `c`: the bitmap
// then shows the background it is drawn on where it was "transparent".
void SETMASKED(PixelImage& image, Color c);

}  // namespace kit
