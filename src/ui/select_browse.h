// The select-a-row browses over the current work area: EDITOR (columns
// from a column list, with a search box), EDITOR2 (an exit button
// only), DBEDIT2/ELDBEDIT2 (the older DBEDIT arguments, every memory
// variable kept) and DBEDIT (the script "ZQdbedit.ZQ" does the browsing).
//
// A browse leaves the chosen record current and says how it ended in the
// memory variables LSELEPESQ (a row was chosen) and LCANCSELE (cancelled);
// TECLA takes the value of SALIDA on a choice. The dialogs close only by
// choosing or cancelling.
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace ui {

// One column of EDITOR's column list.
struct EditorColumn {
  std::string heading;     // code page 850 text, shown converted
  std::string expression;  // evaluated on each row
  int width = 0;           // characters
};

// Reads a column list {heading, expression, valid, picture, width}.
std::vector<EditorColumn> editor_columns(const xb::Value& spec);

// EDITOR: mode 2 runs the first routine of `routines` after a choice.
void EDITOR(const std::vector<EditorColumn>& columns, const std::vector<std::string>& routines = {}, int mode = 0);
void EDITOR2(const std::vector<EditorColumn>& columns);

// Incremental search of the browses: `text` (upper-cased) contained in the
// value of `expression`, forward from the current record over at most
// 300000 records, then from the top; when nothing matches the area goes
// back to where it was. True when found.
bool search_in_area(const std::string& expression, const std::string& text);

void register_select_browse_functions();

}  // namespace ui
