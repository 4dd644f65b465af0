// The text-form record screens' routines by name: the command dispatcher
// and the painters of boxes, gauges and text charts.
#pragma once

namespace common {

void register_text_screen_routines();

}  // namespace common
