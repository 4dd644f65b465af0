// Handlers of the function keys F2..F12 saved, cleared and restored around
// a dialog that must not run them, and the field-counter navigation of the
// document dialogs.
//
// The saved handlers live in the public ALASTECLAS: {key name, handler}
// pairs, F2 first.
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace common {

// "F2".."F12" and their key codes, F2 first.
const std::vector<std::pair<std::string, int>>& function_key_names();

void SAVETECLAS();
// Saves every handler, then clears all of them ({"TODAS"} or no list) or
// the ones named.
void ANULATECLAS(const xb::Value& names);
// Puts back all saved handlers (no list or {"TODAS"}) or the ones named.
void RESTORTECLAS(const xb::Value& names);

// Keyboard navigation over CAMPO and CR by the last key (see the .cpp).
bool TECLAS(const std::string& condition);

}  // namespace common
