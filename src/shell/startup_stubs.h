// Start-up routines that stood for services of another windowing platform;
// each does here what this system allows, and says what it cannot do.
#pragma once

#include <string>

#include "xbase/value.h"

namespace shell {

// USETHEWHEEL(key state, wheel delta, x, y): evaluates the closure set with
// set_mouse_wheel_block with the four values; nothing when none is set.
xb::Value USETHEWHEEL(xb::Args& args);
void set_mouse_wheel_block(xb::BlockPtr block);
xb::BlockPtr mouse_wheel_block();
// Hands every wheel turn over a kit window to the routine USETHEWHEEL (by
// name, so a replacement registered first is the one reached) while a
// closure is set; the turn then does not scroll the control under it.
void route_mouse_wheel();

// GETN(row, column, variable name, picture, valid, when): the text a
// text-mode get of the variable would show (TRANSFORM with the picture). The
// program has no text screen, so nothing is drawn.
xb::Value GETN(xb::Args& args);

// COMPILA(source, folder, extension): there is no external compiler on this
// system, so the compiled file never appears: the folder (a plain name) is
// made when missing, a stale compiled file is erased, the compilation error
// is shown and .F. returned.
xb::Value COMPILA(xb::Args& args);

// OLEUNINITIALIZE: nothing to release here.
xb::Value OLEUNINITIALIZE(xb::Args& args);

}  // namespace shell
