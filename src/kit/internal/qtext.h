// The Qt edge of the CP1252 text rule: every string the kit hands to Qt comes
// through q(), and every string it takes back goes through from_q(). Nothing
// else in the kit converts text.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "xbase/codepage.h"

namespace kit::detail {

inline QString q(std::string_view cp1252) {
  return QString::fromStdString(xb::cp1252_to_utf8(cp1252));
}

inline std::string from_q(const QString& s) {
  return xb::utf8_to_cp1252(s.toStdString());
}

// A caption without its "&" accelerator marks ("&&" stays one "&"): the form
// scenarios and transcripts use to name buttons.
std::string strip_accel(std::string_view caption);

// A caption as scenarios compare it: no "&", lower case (ASCII), no outer
// blanks.
std::string fold_caption(std::string_view caption);

}  // namespace kit::detail
