// The prompt dialog: a few values asked in one generated dialog, described
// by a mask (prompt_mask.h). Each field edits its memory variable in place;
// the variables must exist before the call.
//
// Returns true after "C&ontinuar", false after "Ca&ncelar" or closing the
// window. Scripts read the same answer in LCANCSELE (false after
// "C&ontinuar") and _EXIT (true after "Ca&ncelar"). F4 in a text field of
// length 5, 15, 20 or 40 calls the lookup dispatcher ZQCONTRA (when it is
// registered) with the F4 group of the field's mask row. A field whose
// variable does not exist, or whose validation does not compile, goes to
// the error handler with the mask row named and is left out. A prompt
// taller than the screen (more than 38 rows of the old text geometry, or
// more than the screen's height) keeps a window that fits and scrolls its
// rows with a TSCRWND (scroll_window.h); the field that takes the focus
// scrolls into view, so every row stays reachable.
#pragma once

#include <optional>
#include <string>

#include "xbase/value.h"

namespace common {

struct PromptPlace {
  int row = 0;     // text rows from the top; 0: centred
  int column = 0;  // text columns from the left; 0: centred
  int width = 0;   // content width in text columns; 0: from the mask
  bool centred = false;
};

[[nodiscard]] bool LEER_DATOS(const xb::Value& mask, const std::string& title = "Digite criterios", const PromptPlace& place = {});

// True when a prompt of `rows` rows at text row `row` (0: centred) is
// taller than 38 rows of the old text geometry and so scrolls.
bool prompt_needs_scroll(int rows, int row);

// The F4 group of the running prompt dialog's row for `var` (the focused
// field's variable when empty): "" when none; true when no entry field has
// the focus.
xb::Value COGE3(const std::string& var);

// F4 in the prompt dialog: nothing when the variable is not a text of one
// of the lookup lengths; else the F4 group of its row ("" when the row
// names none: the dispatcher then goes by the variable's name).
std::optional<std::string> prompt_lookup_group(const xb::Value& mask, const std::string& var);

}  // namespace common
