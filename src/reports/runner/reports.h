// The report library: the runner, its output set-up, criteria and ranges.
// init_reports registers every routine of the library by name (after the
// shared helpers, the table layer and the script runner).
#pragma once

namespace reports {

// Calling again does nothing.
void init_reports();

}  // namespace reports
