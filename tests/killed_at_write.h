// A routine killed at one of its table writes: it runs in a child process
// that dies (SIGKILL) at the chosen write, so that the test, still alive,
// can look at what the disk kept and at what the next user settles.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine_faults.h"

// How the child ended: killed at the write, or (no write left to kill it
// at) with what `act` answered.
struct ChildEnd {
  bool killed = false;
  bool succeeded = false;
};

// Runs `act` in a child killed at its `at`th write of a file `counts`
// lets count (every file when empty). `prepare` runs first in the child,
// its writes not counted (opening the tables, say).
inline ChildEnd run_killed_at_write(int at, const std::function<bool()>& act,
                                    const std::function<void()>& prepare = {},
                                    const std::function<bool(const std::string&)>& counts = {}) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (prepare) prepare();
    int writes = 0;
    engine_faults().write_fault = [&writes, at, &counts](const std::string& path, uint64_t, size_t) {
      if ((!counts || counts(path)) && ++writes == at) ::kill(::getpid(), SIGKILL);
      return 0;
    };
    ::_exit(act() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ChildEnd end;
  end.killed = WIFSIGNALED(status);
  end.succeeded = !end.killed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return end;
}
