// The Qt style sheet that draws a ButtonLook on one kind of button widget
// ("QPushButton", "QToolButton").
#pragma once

#include <QString>
#include <QWidget>

#include "kit/button_look.h"

namespace kit::detail {

QString button_style_sheet(const ButtonLook& look, const QString& widget_class);
QString css_color(Color c);

}  // namespace kit::detail

namespace kit::detail {

// Draws `look` on a push button and swaps the caption's colour when the
// mouse enters and leaves it (Enter and Leave events), so the change does
// not wait on the style's own hover tracking.
void apply_push_button_look(QWidget* button, const ButtonLook& look);

}  // namespace kit::detail
