// Fonts by face and pixel height. Windows face names that a Linux desktop
// does not have map to metric-close free faces (DejaVu), so Spanish accents
// always render.
#pragma once

#include <QFont>
#include <string>

namespace kit::detail {

// The font every kit window uses unless told otherwise.
QFont default_font();

// Face (CP1252, any case) and height in pixels; an empty face or height 0
// takes the default's.
QFont make_font(const std::string& face, int height, bool bold = false);

}  // namespace kit::detail
