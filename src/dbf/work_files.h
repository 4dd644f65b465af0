// Work files: a file made whole under another name beside its final one
// (a new table, a missing index bag, a scratch bag) is written as
// ".~<pid>.<name>", the writer's process number first, and renamed (or
// linked) into place, or removed, when done. A writer that holds such a
// file open holds its presence lock (xbase/file_lock.h).
//
// A process killed meanwhile leaves its work file behind. The next writable
// open of a table or bag in the same folder removes every one whose
// process is no longer running on this machine and that no open holds (a
// bag being built is held open), so a folder does not collect them; a
// folder is looked through again only when its contents changed since the
// last look.
#pragma once

#include <string>

namespace dbf {

// The name this process writes `path` under.
std::string work_file_name(const std::string& path);

// Removes the work files of processes that are gone from the folder that
// holds `path`. Never raises: a file it cannot remove stays.
void remove_abandoned_work_files(const std::string& path);

}  // namespace dbf
