// The screen pieces library: alerts, meters, raised labels, the calendar and
// drawing helpers, message and progress boxes, pick lists and the file
// copier. init_ui registers every routine of the library by name.
//
// ALERT and OEMTOANSI replace any other routine of those names for the whole
// process, the GUI kit's users included; since the first registration of a
// name wins, call init_ui right after xb::init_runtime and before anything
// else registers routines.
#pragma once

namespace ui {

// Calling again does nothing.
void init_ui();

}  // namespace ui
