// The ledger library. init_accounting registers every routine of the
// library by name (after the shared helpers and the table layer).
#pragma once

namespace accounting {

// Calling again does nothing.
void init_accounting();

}  // namespace accounting
