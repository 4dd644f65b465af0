// KeepDiskSync: while it lives, the engine syncs as the program does, even
// where the test runner skips syncs (dbf/disk_sync.h). The tests of
// crashes and killed writers hold one, so the processes they start sync too.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "dbf/disk_sync.h"

class KeepDiskSync {
 public:
  KeepDiskSync() {
    if (const char* v = std::getenv(dbf::kSkipDiskSyncVariable)) saved_ = v;
    ::unsetenv(dbf::kSkipDiskSyncVariable);
  }
  ~KeepDiskSync() {
    if (saved_) ::setenv(dbf::kSkipDiskSyncVariable, saved_->c_str(), 1);
  }
  KeepDiskSync(const KeepDiskSync&) = delete;
  KeepDiskSync& operator=(const KeepDiskSync&) = delete;

 private:
  std::optional<std::string> saved_;
};
