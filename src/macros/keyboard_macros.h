// Keyboard macros of the old document line screens: the lines of the work
// table BUFFER saved under a name (SAL_MAC) and included again into
// another document (REC_MAC); an item's memo text typed into the field
// (REC_MEMO); and the copy and paste of a field's value through the public
// CLIPBOARD (ZQCOPY, ZQPONER). All are key handlers: (routine, line,
// variable of the focused field).
//
// A macro is the file G_CAMINO + name + ".MC", a copy of BUFFER. A name
// typed by the user is 1 to 8 letters, digits or "_": anything else (a
// point, a separator, "..") is refused and asked again, so no name can
// reach outside the company folder.
#pragma once

#include <string>

#include "xbase/value.h"

namespace common {

bool is_macro_name(const std::string& name);
// The macro file of a valid name.
std::string macro_file(const std::string& name);

// Copies every line of BUFFER into the macro `name`; false when BUFFER is
// not open or the file cannot be written.
bool save_macro(const std::string& name);
// Appends the macro's lines to BUFFER, stamped with the document being
// entered (XPROV_CLI, XTIPO, XNUMERO, XEMISION) and the unit cost of the
// item `item`; false when the macro does not exist. Returns the lines
// appended in `added`.
bool include_macro(const std::string& name, const std::string& item, long& added);

// The clipboard text of a value: texts trimmed, numbers as text, dates
// as "dd-mm-yyyy".
std::string clipboard_text(const xb::Value& v);

void register_keyboard_macros();

}  // namespace common
