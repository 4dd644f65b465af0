#include "accounting/pending_run_guard.h"

#include "accounting/record_file.h"
#include "common/failure_report.h"
#include "dbf/table.h"
#include "dbf/workareas.h"

namespace accounting {

namespace {

enum class Probe { Free, Held, Failed };

// Opens the pending file once (no retry loop), exclusively or shared, and
// closes it again: whether another process holds it in a conflicting mode.
Probe probe(const std::string& pending, bool exclusive) {
  dbf::WorkAreas& w = dbf::workareas();
  dbf::AreaSelect here(w, w.selected());
  try {
    dbf::WorkArea& a = w.open(dbf::resolve_file(pending, ".dbf"), "PROBERUN", {true, !exclusive, false});
    w.close(a.number());
    return Probe::Free;
  } catch (const dbf::DbfError& e) {
    return e.os_code() == dbf::kSharingViolation ? Probe::Held : Probe::Failed;
  }
}

}  // namespace

RunGuard settle_dead_run(const PendingRun& run) {
  if (!record_file_exists(run.record)) return RunGuard::Clear;
  // A file that failed to open for another reason than another terminal
  // is left to the finish's own open, which tells why.
  if (probe(run.pending, true) != Probe::Held) return run.finish() ? RunGuard::Finished : RunGuard::Failed;
  // Held exclusively, the file opens to nobody: a run is working on it.
  common::tell_in_use(probe(run.pending, false) == Probe::Held ? run.running : run.waiting);
  return RunGuard::InUse;
}

}  // namespace accounting
