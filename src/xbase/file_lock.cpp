#include "xbase/file_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace xb {

namespace {
bool ofd_lock(int fd, int64_t offset, int64_t length, short type, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  fl.l_pid = 0;  // required for OFD locks
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EINTR) continue;
    return false;
  }
}
}  // namespace

bool try_lock_range(int fd, int64_t offset, int64_t length, bool exclusive) {
  return ofd_lock(fd, offset, length, exclusive ? F_WRLCK : F_RDLCK, false);
}

bool wait_lock_range(int fd, int64_t offset, int64_t length, bool exclusive) {
  return ofd_lock(fd, offset, length, exclusive ? F_WRLCK : F_RDLCK, true);
}

void unlock_range(int fd, int64_t offset, int64_t length) {
  ofd_lock(fd, offset, length, F_UNLCK, false);
}

bool range_locked_by_other(int fd, int64_t offset, int64_t length) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  return fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

bool file_in_use(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kPresenceLockOffset;
  fl.l_len = 1;
  bool in_use = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(fd);
  return in_use;
}

}  // namespace xb
