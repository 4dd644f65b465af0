// A copy of the built program folder under /tmp, made the current folder
// so that the sample company's relative paths reach it (the benchmark
// defines ZQ_BINARY_DIR).
#pragma once

#include <filesystem>
#include <string>

#include "dbf/workareas.h"
#include "scratch_folder.h"

namespace bench {

// A copy of the built program folder, the current folder while it lives;
// the areas are closed and the old current folder is back before it goes.
class ProgramCopy {
 public:
  explicit ProgramCopy(const std::string& prefix) : scratch_(prefix) {
    std::filesystem::copy(std::string(ZQ_BINARY_DIR) + "/program", scratch_.dir(),
                          std::filesystem::copy_options::recursive);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.dir());
  }
  ~ProgramCopy() {
    dbf::workareas().close_all();
    std::filesystem::current_path(old_);
  }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

 private:
  ScratchFolder scratch_;
  std::filesystem::path old_;
};

}  // namespace bench
