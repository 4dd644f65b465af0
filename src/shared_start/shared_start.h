// Starting the shared helpers and the subsystems over them: each registers
// its routines by name, and the first registration of a name wins, so every
// program starts them in this one order.
#pragma once

namespace shared_start {

// Registers the table listings, the shared helpers, the report paging and
// the subsystems over the shared helpers (counters, text screens,
// migration, terminal, carry-forward, forms, bills, macros, calculator).
void start_shared_helpers();

}  // namespace shared_start
