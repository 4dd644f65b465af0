// Colours as red, green and blue. xBase code keeps colours as one number
// (red + green*256 + blue*65536); from_number/to_number convert.
#pragma once

#include <cstdint>

namespace kit {

struct Color {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Color&) const = default;
};

constexpr Color rgb(int r, int g, int b) {
  return Color{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}
constexpr Color from_number(long n) {
  return rgb(static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF),
             static_cast<int>((n >> 16) & 0xFF));
}
constexpr long to_number(Color c) { return c.r + c.g * 256L + c.b * 65536L; }

// The desktop's own colours (of the kit's style), for code that paints
// like the system: button faces, 3-D highlight and shadow, selection.
enum class SystemColor { ButtonFace, Highlight3D, Shadow3D, Selection, SelectionText, Window,
                         WindowText };
Color system_color(SystemColor which);

}  // namespace kit
