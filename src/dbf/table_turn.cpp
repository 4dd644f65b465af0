#include "dbf/table_turn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "dbf/lock_scheme.h"
#include "xbase/file_lock.h"

namespace dbf {

namespace {

// The files this process asked the turn of, by device and inode.
std::vector<std::pair<dev_t, ino_t>>& asked_here() {
  static std::vector<std::pair<dev_t, ino_t>> files;
  return files;
}

std::pair<dev_t, ino_t> identity(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {0, 0};
  return {st.st_dev, st.st_ino};
}

}  // namespace

TableTurn::TableTurn(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) return;
  held_ = xb::try_lock_range(fd_, kTurnLockOffset, 1, true);
  if (held_) asked_here().push_back(identity(fd_));
}

TableTurn::~TableTurn() {
  if (fd_ < 0) return;
  if (held_) {
    auto& files = asked_here();
    auto at = std::find(files.begin(), files.end(), identity(fd_));
    if (at != files.end()) files.erase(at);
  }
  ::close(fd_);  // the lock goes with the descriptor
}

bool turn_asked_elsewhere(int fd) {
  if (!xb::range_locked_by_other(fd, kTurnLockOffset, 1)) return false;
  const auto& files = asked_here();
  return files.empty() || std::find(files.begin(), files.end(), identity(fd)) == files.end();
}

}  // namespace dbf
