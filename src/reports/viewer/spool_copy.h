// A private copy of a spool file for a window that shows it. Company entry
// clears the terminal's old spool files; a window still on screen keeps
// drawing and printing from its copy, which goes when the window goes.
#pragma once

#include <memory>
#include <string>

namespace viewer {

class SpoolCopy {
 public:
  // Copies the host file `path`; path() is empty when it could not be read.
  explicit SpoolCopy(const std::string& path);
  ~SpoolCopy();
  SpoolCopy(const SpoolCopy&) = delete;
  SpoolCopy& operator=(const SpoolCopy&) = delete;

  const std::string& path() const { return copy_; }

 private:
  std::string copy_;
};

// Nullptr when the file could not be copied.
std::shared_ptr<SpoolCopy> copy_of_spool(const std::string& path);

}  // namespace viewer
