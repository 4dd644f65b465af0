// The installation hooks of a posting run, as the tests see them: the test
// program registers its own EJECUTAR, which hands each script name to the
// function set here (nothing when none).
#pragma once

#include <functional>
#include <string>

namespace ledgertest {

void set_script_hook(std::function<void(const std::string& name)> hook);
// What the tests' EJECUTAR does.
void run_script_hook(const std::string& name);

}  // namespace ledgertest
