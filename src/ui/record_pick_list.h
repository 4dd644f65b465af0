// The pick list over the current work area (EDITORVS) with its type-ahead
// search (LOCALIZA) and its search box's validation (CONTRKEY).
//
// EDITORVS lists the rows of the current work area, in its order and
// scope, with the columns of the memory variable B_M (pick_columns.h). A
// choice (Enter or a double click on the grid, or Seleccionar) leaves the
// chosen record current, LCANCSELE false and TECLA set to the value of
// SALIDA; anything else (Cancelar, Esc, the close box) leaves LCANCSELE
// true and the pointer where the grid left it. Whichever way it ends, the
// caller's key handlers of F3, F4, F7, F8, F9, F11 and F12 (cleared while
// the list is open) and the caller's selected work area come back.
//
// Type-ahead: every change of the search box searches, with the text left
// of the cursor, the column chosen in the combo box for a row whose value
// holds the text (contained_search.h), from the current row on, so "AB"
// then "ABC" goes on from the row "AB" found.
//
// GUI thread only.
#pragma once

#include <string>

#include "kit/data_grid.h"
#include "xbase/keys.h"

namespace dbf {
class WorkArea;
}

namespace ui {

// The search a pick list runs at each change of its search box: looks for
// `typed` (upper-cased) in `expression` from the current row of `area`,
// over at most 300000 rows, then from the top; the grid shows the row
// found. True when found; nothing moves otherwise.
bool LOCALIZA(const std::string& typed, kit::DataGrid grid, dbf::WorkArea& area, const std::string& expression);

// EDITORVS: true when a row was chosen (LCANCSELE tells the same).
bool EDITORVS();

// The F-keys a pick list takes from its caller while it is open.
constexpr int kPickListFreedKeys[] = {xb::K_F3, xb::K_F4, xb::K_F7, xb::K_F8, xb::K_F9, xb::K_F11, xb::K_F12};



}  // namespace ui
