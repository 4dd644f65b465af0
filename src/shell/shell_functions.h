// The start-up routines that scripts, menus and add-ons reach by name.
#pragma once

namespace shell {

// Registers them in the function table; calling again does nothing.
void register_shell_functions();

}  // namespace shell
