#include "kit/internal/button_style.h"

namespace kit::detail {

QString css_color(Color c) { return QStringLiteral("rgb(%1,%2,%3)").arg(c.r).arg(c.g).arg(c.b); }

QString button_style_sheet(const ButtonLook& look, const QString& widget_class) {
  const QString back =
      look.gradient ? QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
                          .arg(css_color(look.top), css_color(look.bottom))
                    : css_color(look.background);
  return QStringLiteral("%1 { color: %2; background: %3; border: %4px solid gray; }"
                        "%1:hover { color: %5; }")
      .arg(widget_class, css_color(look.text), back)
      .arg(look.border)
      .arg(css_color(look.hover_text));
}

}  // namespace kit::detail
