// The point of sale: counter tickets read by the barcode scanner or
// weighed on the scale. init_pos registers its routines by name; the
// program calls it once at start-up with the other areas.
#pragma once

namespace pos {

void init_pos();

}  // namespace pos
