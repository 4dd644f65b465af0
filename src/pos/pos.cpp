#include "pos/pos.h"

#include "xbase/functions.h"

namespace pos {

void init_pos() {
  // The point-of-sale routines called by name. The serial ports its
  // scripts open are the terminal's (terminal/serial_handles.h), started
  // with the shared helpers.
  xb::register_functions({});
}

}  // namespace pos
