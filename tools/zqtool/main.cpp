// zqtool: the developers' command-line tool. Text arguments and output are
// UTF-8 at the terminal and CP1252 inside the program.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "command.h"

namespace zqtool {

namespace {
struct Command {
  const char* usage;
  CommandFn fn;
};
std::map<std::string, Command>& commands() {
  static std::map<std::string, Command> m;
  return m;
}
}  // namespace

CommandRegistration::CommandRegistration(const char* name, const char* usage, CommandFn fn) {
  commands()[name] = Command{usage, fn};
}

}  // namespace zqtool

int main(int argc, char** argv) {
  auto& cmds = zqtool::commands();
  if (argc >= 2) {
    auto it = cmds.find(argv[1]);
    if (it != cmds.end()) return it->second.fn(argc - 2, argv + 2);
  }
  std::fprintf(stderr, "uso:\n");
  for (auto& [name, c] : cmds) std::fprintf(stderr, "  zqtool %s\n", c.usage);
  return 2;
}
