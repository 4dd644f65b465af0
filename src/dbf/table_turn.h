// TableTurn: a process's request to have a table to itself (lock_scheme.h,
// the turn byte). While it stands, other processes' opens of the table are
// refused as if the table were held exclusively, so the users the table
// has now close it and none take their place; this process's own opens go
// on. The caller tries its exclusive open meanwhile (through its usual
// retry, which the user sees) and ends the request once the open is had,
// or when it stops trying: a request must never outlive the waiting, nor
// stand while the user is asked whether to go on waiting.
#pragma once

#include <string>

namespace dbf {

class TableTurn {
 public:
  // Asks for the turn of the table at `path` (resolved). Never raises: a
  // table that cannot be opened for writing, or whose turn another process
  // asked first, is simply not asked for (held() false).
  explicit TableTurn(const std::string& path);
  ~TableTurn();
  TableTurn(const TableTurn&) = delete;
  TableTurn& operator=(const TableTurn&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// Whether another process asked for the turn of the table open on `fd`
// (this process's own requests never count).
bool turn_asked_elsewhere(int fd);

}  // namespace dbf
