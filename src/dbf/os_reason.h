// Why the system refused a file, in words a user can act on. The engine's
// messages end with this instead of the C library's English text, so a
// read-only table or a full disk reads the same on every screen and in the
// error log.
#pragma once

#include <string>

namespace dbf {

// The reason and what to do for an errno value, in Spanish (CP1252),
// starting in lower case so it can follow "No se puede abrir X: ".
std::string os_reason(int os_code);

}  // namespace dbf
