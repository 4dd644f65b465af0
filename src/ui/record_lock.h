// The current record's lock for a write, taken with the runner's waiting
// lock (PROTEGER mode 0: it waits, telling the user between tries, until
// the other terminal lets go).
#pragma once

namespace dbf {
class WorkArea;
}

namespace ui {

// Selects `area` for the layer's routine; false when the lock was refused.
bool lock_current(dbf::WorkArea& area);

}  // namespace ui
