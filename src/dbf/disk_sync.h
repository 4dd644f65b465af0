// Every sync the program asks of the disk goes through here, so that one
// switch can skip them in tests that are not about crashes.
#pragma once

#include <functional>

namespace dbf {

// The environment variable that skips every sync when it is "1". Only the
// test runner sets it (tests/CMakeLists.txt); a kill cannot lose data the
// kernel already holds, so the tests it speeds up prove the same without
// the disk's wait. The tests of crashes and killed writers clear it.
// The program never sets it and a normal start never sees it.
inline constexpr const char* kSkipDiskSyncVariable = "ZQ_TEST_SKIP_DISK_SYNC";

// fdatasync(fd), or 0 without touching the disk when syncs are skipped.
int sync_data(int fd);
// fsync(fd) (files and folders), or 0 when syncs are skipped.
int sync_all(int fd);

}  // namespace dbf
