// Creation and structure migration of company tables from their templates.
//
// CREA_FIC(template, target) leaves `target` with the template's structure:
// created empty when missing, rebuilt when its structure differs, untouched
// when equal. A rebuild keeps every record in its place: record n of the old
// table is record n of the new one, deleted records included (balance tables
// of consecutive periods are parallel by record number). Fields are carried
// by name; a field whose type changed to an incompatible one starts blank.
//
// Concurrency: every call holds the company's migration guard ("aSemaf1.cnt"
// in G_CAMINO) from start to end. The guard is a file holding one line that
// names the template, the target and the terminal, and an exclusive OS lock
// on it: a second call (another terminal or process) waits while the lock is
// held, and a guard file left behind by a terminal that crashed holds no lock
// and is simply taken over. A rebuild builds a work table of its own beside
// the target, holds the target exclusively while copying, and replaces it by
// an atomic rename, so no reader ever sees a half-written table and two
// rebuilds never share a work file. A target in use elsewhere cannot be
// rebuilt: that is an error (retry, or go on with the old structure).
//
// Index bags of the target are not touched; their owners rebuild them.
#pragma once

#include <string>

#include "templates/templates.h"

namespace common {

// The guard's file name inside the company folder.
inline constexpr const char* kMigrationGuard = "aSemaf1.cnt";

// `templ` is a template name or a structure array.
void CREA_FIC(const xb::Value& templ, const std::string& target);

// Erases the company's guard file (G_CAMINO + "aSemaf1.cnt") unless a
// migration holds it at this moment: what the exit procedure should call
// rather than erasing the file blindly, which would let a third terminal
// start a rebuild beside the one still running. True when no guard is left.
bool erase_idle_migration_guard();

// The work table of this process for a target (beside it, unique per process).
std::string migration_work_path(const std::string& target_path);

void register_migration_functions();

}  // namespace common
