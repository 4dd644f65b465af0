// The inventory area: its routines by name, registered once at start-up
// (after the shared helpers, the table layer and the ledger).
#pragma once

namespace inventory {

// Calling again does nothing.
void init_inventory();

}  // namespace inventory
