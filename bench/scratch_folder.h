// A folder under /tmp that a benchmark's tables live in and that goes
// with it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dbf/workareas.h"

namespace bench {

// An empty folder; its areas are closed and the folder removed when it goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix) {
    std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
    const char* made = ::mkdtemp(tmpl.data());
    if (!made) std::abort();
    dir_ = made;
  }
  ~ScratchFolder() {
    dbf::workareas().close_all();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

}  // namespace bench
