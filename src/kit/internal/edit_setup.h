// How a get's edit field is set up for its value's type and picture: input
// masks for templates and dates, upper-case and numeric validators, width
// limits, alignment. Also reading the edit's text back.
#pragma once

#include <QString>
#include <string>

#include "kit/internal/dialog_impl.h"

namespace kit::detail {

// The Qt input mask for a character template, or for the SET DATE format.
QString qt_mask_for_template(const std::string& mask);
QString qt_mask_for_date(const std::string& date_format);

// Sets up c->widget (a QLineEdit or QPlainTextEdit) for c->like.
void configure_edit(ControlImpl* c);

// The text the edit shows (CP1252); with an input mask, blanks included.
std::string edit_text(const ControlImpl* c);
void set_edit_text(ControlImpl* c, const std::string& text);

}  // namespace kit::detail
