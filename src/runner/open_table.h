// Opening a program table at start-up: shared, in a new work area, with the
// error handler deciding what happens when it will not open (retry, or go
// on without it).
#pragma once

#include <string>

#include "dbf/workareas.h"

namespace runner {

// The opened area (now selected), or nullptr when the handler chose to go on
// without the table.
dbf::WorkArea* open_shared(const std::string& file, const std::string& alias, const char* operation);

// Closes an area when it goes out of scope.
class AreaCloser {
 public:
  explicit AreaCloser(int area) : area_(area) {}
  ~AreaCloser() { dbf::workareas().close(area_); }
  AreaCloser(const AreaCloser&) = delete;
  AreaCloser& operator=(const AreaCloser&) = delete;
 private:
  int area_;
};

}  // namespace runner
