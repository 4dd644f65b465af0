// zqtool's sub-commands register themselves here, one file per command
// ("eval", "run", "dbf"), so adding a command touches no other file.
#pragma once

#include <string>

namespace zqtool {

// Runs the command with the arguments after its name; returns the exit code.
using CommandFn = int (*)(int argc, char** argv);

struct CommandRegistration {
  CommandRegistration(const char* name, const char* usage, CommandFn fn);
};

}  // namespace zqtool
