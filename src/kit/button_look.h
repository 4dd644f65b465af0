// ButtonLook: how a push button is drawn: its caption colour, the caption
// colour while the mouse is over it, a vertical gradient or a plain face,
// and its border width. Dialog buttons and the frame's bar buttons share it.
#pragma once

#include "kit/color.h"

namespace kit {

struct ButtonLook {
  Color text{}, hover_text{};
  bool gradient = false;
  Color top{}, bottom{};  // the gradient's colours
  Color background{};     // without a gradient
  int border = 0;
  bool operator==(const ButtonLook&) const = default;
};

}  // namespace kit
