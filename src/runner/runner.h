// The routines every layer above the table engine runs, kept below the
// screens so that the screens, the shared helpers, the table access layer
// and the ledger call them directly: the script runner (EJECUTAR), the
// table routines that wait and retry while another terminal holds a table
// (NETUSE, DBUSE, AREG, LOCKR, LOCKF, PROTEGER), the TPublic containers and
// the keyed store ESTATICA. They need only the engine, the runtime and the
// kit's message boxes.
#pragma once

namespace runner {

// Registers the layer's routines by name and creates the failure flag NETER
// when the start-up has not yet; calling again does nothing.
void init_runner();

}  // namespace runner
