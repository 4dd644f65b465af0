#include "kit/pixel_image.h"

#include <QImage>

#include "kit/internal/widgets.h"

namespace kit {

PixelImage load_pixels(const std::string& name) {
  const QImage img = detail::load_image(name).toImage().convertToFormat(QImage::Format_RGB32);
  PixelImage out;
  if (img.isNull()) return out;
  out.w = img.width();
  out.h = img.height();
  out.px.reserve(static_cast<size_t>(out.w) * out.h);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      const QRgb p = img.pixel(x, y);
      out.px.push_back(rgb(qRed(p), qGreen(p), qBlue(p)));
    }
  return out;
}

void SETMASKED(PixelImage& image, Color c) {
  if (image.empty()) return;
  const Color key = image.px.front();
  for (Color& p : image.px)
    if (p == key) p = c;
}

}  // namespace kit
