// The installation hooks and the picker of a posting run, as the tests see
// them: the test program registers its own EJECUTAR and MANAUTO, which hand
// each script name, or the picker's turn, to the function set here
// (nothing when none).
#pragma once

#include <functional>
#include <string>

namespace ledgertest {

void set_script_hook(std::function<void(const std::string& name)> hook);
// What the tests' EJECUTAR does.
void run_script_hook(const std::string& name);
// "MANAUTO" is handed to the hook as its name.

}  // namespace ledgertest
