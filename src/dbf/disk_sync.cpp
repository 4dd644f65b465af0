#include "dbf/disk_sync.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dbf/fault_injection.h"

namespace dbf {

namespace {
// Read at every sync, not once: a crash test clears the variable for
// itself and for the writers it starts, after others ran without syncs.
bool syncs_skipped() {
  const char* v = std::getenv(kSkipDiskSyncVariable);
  return v && std::strcmp(v, "1") == 0;
}
}  // namespace

namespace {
int asked(int fd, int (*sync)(int)) {
  if (FaultInjection* faults = fault_injection()) {
    if (const int e = faults->sync_error(fd)) {
      errno = e;
      return -1;
    }
  }
  return syncs_skipped() ? 0 : sync(fd);
}
}  // namespace

int sync_data(int fd) { return asked(fd, ::fdatasync); }

int sync_all(int fd) { return asked(fd, ::fsync); }

}  // namespace dbf
