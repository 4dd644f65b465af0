// The installation hooks of a posting run, as the tests see them: each hook
// is a script of the scratch company folder, run by the program's runner,
// whose one line hands the script's name to the function set here (nothing
// when none).
#pragma once

#include <functional>
#include <string>

namespace ledgertest {

void set_script_hook(std::function<void(const std::string& name)> hook);
// What a hook script does.
void run_script_hook(const std::string& name);

// Writes the posting's hook scripts ("ZQintec", "ZQintei", "ZQinte") into
// the current folder's PRUEBA, where the runner looks for them.
void write_hook_scripts();

}  // namespace ledgertest
