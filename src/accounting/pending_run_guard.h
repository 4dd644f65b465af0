// A batch run over a pending file (the inventory archive, a posting of
// pending documents) holds that file exclusively while it works, and names
// what it does in an intent record beside it (record_file.h) until it is
// done. An option that lists, changes, deletes or adds to the pending
// documents first asks settle_dead_run:
//   - no record: nothing to do;
//   - a record and the file free to be held alone: the run that wrote it
//     died; it is finished there and then, so that no document it named is
//     offered again, changed, deleted or taken a second time;
//   - a record and the file held: a live run is working (held
//     exclusively), or a dead run waits for the terminals that have the
//     file open; the option is refused with a plain message saying which
//     (failure_report.h: something in use elsewhere is not logged).
// The probe opens the file once, without the retry loop's wait, and closes
// it before `finish` runs; `finish` opens what it needs itself.
#pragma once

#include <functional>
#include <string>

namespace accounting {

struct PendingRun {
  std::string pending;  // the pending file the run holds
  std::string record;   // its intent record
  // The plain messages: a live run holds the file; a dead run's record
  // waits while other terminals have the file open.
  std::string running, waiting;
  // Finishes the dead run; false after telling why (through the handler).
  std::function<bool()> finish;
};

enum class RunGuard {
  Clear,     // no record
  Finished,  // a dead run was finished
  InUse,     // refused, the user told why
  Failed,    // the finish failed (told); the record stays
};

[[nodiscard]] RunGuard settle_dead_run(const PendingRun& run);

// Whether the option may go on after `g`.
inline bool may_go_on(RunGuard g) { return g == RunGuard::Clear || g == RunGuard::Finished; }

}  // namespace accounting
