// The text browse object of the text-screen browse loop (MIBROWSE): rows of
// the current work area drawn on the text screen, one column per TBCOLUMN
// object. TBROWSEDB(top, left, bottom, right) makes one over the selected
// work area; TBCOLUMNNEW(heading, block) makes a column.
//
// Messages: AddColumn, GetColumn(n), ColCount, ColPos (_ColPos), Freeze
// (_Freeze), RowPos, nTop, nLeft, nBottom, nRight, Cargo (_Cargo); the
// moves Up, Down, PageUp, PageDown, GoTop, GoBottom, Left, Right, Home, End,
// PanLeft, PanRight, PanHome, PanEnd; RefreshAll, RefreshCurrent,
// Invalidate; Stabilize draws the rows with the current record on the
// current row and answers .T. (one call is enough). Columns answer
// Heading, Block, Picture, Width and Cargo, and their setters.
//
// The browse keeps its work area's number: moves act on that area whatever
// is selected, and leave the selection as they found it.
#pragma once

#include "xbase/value.h"

namespace ui {

// The work area a browse object shows (0 when the value is no browse).
int text_browse_area(const xb::Value& browse);

void register_text_browse_object_functions();

}  // namespace ui
