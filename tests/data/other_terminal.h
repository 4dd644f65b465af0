// OtherTerminal: a second process on the same folder, started before Qt so
// that it forks a process with no GUI threads. Tests tell it, one command
// at a time, to open a table shared or exclusively, lock a record or the
// file, or close everything; each command returns once the other process
// has done it.
#pragma once

#include <string>

namespace datatest {

class OtherTerminal {
 public:
  // Forks the process; call from main() before anything else.
  static void start();
  static OtherTerminal& get();

  bool open_exclusive(const std::string& path) { return send("excl " + path); }
  bool open_shared(const std::string& path) { return send("shared " + path); }
  bool lock_record(int recno) { return send("rlock " + std::to_string(recno)); }
  bool lock_file() { return send("flock"); }
  bool close_all() { return send("close"); }

 private:
  bool send(const std::string& command);
  int to_child_ = -1;
  int from_child_ = -1;
};

}  // namespace datatest
