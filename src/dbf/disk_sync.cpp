#include "dbf/disk_sync.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace dbf {

namespace {
// Read at every sync, not once: a crash test clears the variable for
// itself and for the writers it starts, after others ran without syncs.
bool syncs_skipped() {
  const char* v = std::getenv(kSkipDiskSyncVariable);
  return v && std::strcmp(v, "1") == 0;
}
}  // namespace

int sync_data(int fd) { return syncs_skipped() ? 0 : ::fdatasync(fd); }

int sync_all(int fd) { return syncs_skipped() ? 0 : ::fsync(fd); }

}  // namespace dbf
