// Reading back the pictures the screen pieces render, pixel by pixel.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <ostream>
#include <string>

#include "kit/color.h"

namespace uitest {

inline QImage load_png(const std::string& file) { return QImage(QString::fromStdString(file)); }

inline kit::Color pixel(const QImage& im, int x, int y) {
  const QColor c = im.pixelColor(x, y);
  return kit::rgb(c.red(), c.green(), c.blue());
}

}  // namespace uitest

namespace kit {
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "rgb(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}
}  // namespace kit
