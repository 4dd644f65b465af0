#include "other_terminal.h"

#include <unistd.h>

#include <cstdio>

#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"

namespace datatest {

namespace {

OtherTerminal* the_terminal = nullptr;

bool read_line(int fd, std::string& line) {
  line.clear();
  char c;
  for (;;) {
    ssize_t n = ::read(fd, &c, 1);
    if (n <= 0) return false;
    if (c == '\n') return true;
    line += c;
  }
}

bool run(const std::string& command) {
  dbf::WorkAreas& w = dbf::workareas();
  try {
    if (command == "close") {
      w.close_all();
      return true;
    }
    if (command == "flock") return w.current() && (w.current()->unlock_all(), w.current()->lock_file());
    if (command.rfind("rlock ", 0) == 0)
      return w.current() && w.current()->lock_record(static_cast<uint32_t>(std::stoul(command.substr(6))));
    bool excl = command.rfind("excl ", 0) == 0;
    if (excl || command.rfind("shared ", 0) == 0) {
      w.close_all();
      dbf::OpenOptions opt;
      opt.shared = !excl;
      w.open(command.substr(command.find(' ') + 1), "", opt);
      return true;
    }
  } catch (...) {
  }
  return false;
}

[[noreturn]] void serve(int in, int out) {
  xb::init_runtime();
  dbf::init_engine();
  std::string line;
  while (read_line(in, line)) {
    std::string reply = run(line) ? "ok\n" : "fail\n";
    if (::write(out, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size())) break;
  }
  ::_exit(0);
}

}  // namespace

void OtherTerminal::start() {
  int down[2], up[2];
  if (::pipe(down) != 0 || ::pipe(up) != 0) std::abort();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(down[1]);
    ::close(up[0]);
    serve(down[0], up[1]);
  }
  ::close(down[0]);
  ::close(up[1]);
  the_terminal = new OtherTerminal();
  the_terminal->to_child_ = down[1];
  the_terminal->from_child_ = up[0];
}

OtherTerminal& OtherTerminal::get() { return *the_terminal; }

bool OtherTerminal::send(const std::string& command) {
  std::string line = command + "\n";
  if (::write(to_child_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
  std::string reply;
  return read_line(from_child_, reply) && reply == "ok";
}

}  // namespace datatest
