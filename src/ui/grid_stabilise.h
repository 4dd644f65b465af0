// Re-synchronising a data grid with its work area after rows were added or
// removed behind its back (by an action, a script, another terminal): the
// grid's length follows the key count and the current row is put where
// the user expects it.
#pragma once

#include <cstdint>

#include "kit/data_grid.h"

namespace dbf {
class WorkArea;
}

namespace ui {

// The grid stands on the area's current record (an added row), or on the
// top row when the area is at end of file.
void show_current_row(kit::DataGrid grid, dbf::WorkArea& area);

// After a delete of the row at key position `position`: the grid stands on
// the row that took its place, or on the new last row when the last row
// went (and on nothing when the table is empty).
void stand_after_delete(kit::DataGrid grid, dbf::WorkArea& area, uint32_t position);



}  // namespace ui
