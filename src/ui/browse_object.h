// Data grids as the program's screens and scripts hold them: an xBase
// object over a kit::DataGrid (the browse handed to EDITCELL, RECDELETE,
// REPORT and the grid editor's actions), and grid columns built from the
// expression texts the screens receive.
//
// Messages of the object: Refresh, Reset, GoTop, GoBottom, GoUp, GoDown,
// SetFocus, nColPos (the focused column, from 1), cAlias, Edit (opens the
// cell editor on the focused column). A grid whose dialog has gone answers
// nothing but End.
#pragma once

#include <string>

#include "kit/data_grid.h"
#include "xbase/value.h"

namespace ui {

xb::Value browse_object(kit::DataGrid grid, int area);
// The grid behind an object made by browse_object (an empty handle if none)
// and the work area it shows (0 if none).
kit::DataGrid browse_of(const xb::Value& v);
int browse_area(const xb::Value& v);
// Marks the object's grid as gone (its dialog closes).
void browse_gone(const xb::Value& v);

// A read-only column showing `expression` evaluated on each row: when the
// text evaluates to a code block, the block gives the value.
kit::GridColumn expression_column(const std::string& expression, const std::string& heading, int width = 0);

// True when `expression` names a numeric value on the current row.
bool is_numeric_expression(const std::string& expression);

}  // namespace ui
