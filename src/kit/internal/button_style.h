// The Qt style sheet that draws a ButtonLook on one kind of button widget
// ("QPushButton", "QToolButton").
#pragma once

#include <QString>

#include "kit/button_look.h"

namespace kit::detail {

QString button_style_sheet(const ButtonLook& look, const QString& widget_class);
QString css_color(Color c);

}  // namespace kit::detail
