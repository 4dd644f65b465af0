// The add, modify and delete actions of the grid editor and of other small
// table editors, and the grid editor's columns: each acts on a data grid
// (data_grid_object.h) over the table being edited.
//
// Deleting takes the record's lock first (the table layer's waiting lock
// when it is there) and writes nothing without it. BORRAREC packs the
// table afterwards only when it is open exclusively: on a shared open
// another terminal may be reading it, so the row is deleted without
// packing, as BORRAREC2 always does.
//
// A grid-editor column (DETACHE2) edits its field through the record-image
// variable "M" + field: the value typed is stored there, the column's valid
// text runs (it may open a lookup that changes the variable) and what the
// variable then holds is written. A valid text holding "_F4" refuses an
// empty value.
#pragma once

#include "kit/data_grid.h"
#include "xbase/value.h"

namespace dbf {
class WorkArea;
}

namespace ui {

// Deletes the area's current record under its lock (packing only an
// exclusive open when `pack`); false when the lock was refused.
bool delete_current_record(dbf::WorkArea& area, bool pack);

// BORRAREC / BORRAREC2: asks "Borrar este registro ?" and deletes; the
// grid then shows the table from the top. True when a row was deleted.
bool BORRAREC(kit::DataGrid grid, dbf::WorkArea& area, bool pack);

}  // namespace ui
