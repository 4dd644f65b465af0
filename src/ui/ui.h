// The screen pieces library: alerts, meters, raised labels, the calendar and
// drawing helpers, message and progress boxes, pick lists and the file
// copier. init_ui registers every routine of the library by name.
//
// The error handler's routines (ERRORSYS and its companions, error_handler.h),
// ALERT and OEMTOANSI replace any other routine of those names for the whole
// process, the GUI kit's users included; since the first registration of a
// name wins, call init_ui right after xb::init_runtime and before anything
// else registers routines. The kit's message boxes (MSGINFO, MSGSTOP,
// MSGALERT, MSGYESNO, MSGNOYES) are registered right after them, so a
// start-up failure reported through MSGSTOP by name shows its box. BROWSAUX1
// called by name lists the current work area (the table engine's functions
// must be registered too, dbf::init_engine, for its expressions to reach
// fields).
#pragma once

namespace ui {

// Calling again does nothing.
void init_ui();

}  // namespace ui
