// DEGRADADO: the background of the point of sale's customer dialog, white
// at the top and one step darker (every channel less 1) each 3 pixels down,
// to black at the most.
#pragma once

#include "kit/color.h"

namespace kit {
class Painter;
}

namespace pos {

// The colour of the row `y` pixels from the top.
kit::Color gradient_colour(int y);

// Fills the painter's whole area.
void DEGRADADO(kit::Painter& p);

}  // namespace pos
