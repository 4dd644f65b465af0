// The terminal's own work tables in the company folder: G_CAMINO + the
// terminal folder (USER) + the file name. The folder is made when missing.
#pragma once

#include <string>

namespace accounting {

// The resolved path of `name` in the terminal folder.
std::string terminal_file(const std::string& name);

// Erases a work table and its memo file; a file that is not there is no
// fault.
void remove_work_table(const std::string& path);

}  // namespace accounting
