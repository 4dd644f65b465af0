// The current record's lock for a write: taken with the table layer's
// waiting lock (PROTEGER, which offers the user to retry or cancel) when it
// is registered, else with the engine's one try.
#pragma once

namespace dbf {
class WorkArea;
}

namespace ui {

// Selects `area` for the layer's routine; false when the lock was refused.
bool lock_current(dbf::WorkArea& area);

}  // namespace ui
