// The runtime's SET switches and the kit's input settings as lines of the
// state dump ("# SET WRAP .T.", "# FOCUSCOLOR 16770790", "# MOUSEWHEEL
// USETHEWHEEL"), for support and for tests of the real program.
#pragma once

#include <string>

namespace shell {

std::string runtime_listing();

}  // namespace shell
