#include "xbase/file_lock.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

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
  const short type = exclusive ? F_WRLCK : F_RDLCK;
  // The locks waited for are held for the moment of a write (a header, a
  // bag's pages), and a process put to sleep on one is woken by the kernel
  // at every release, which on a busy table costs more than the holds
  // themselves. So the waiter first tries again, giving up its processor
  // between tries, for about a millisecond; a lock held longer than that
  // (a PACK, a rebuild) is waited for asleep.
  constexpr auto kTryFor = std::chrono::microseconds(1000);
  const auto until = std::chrono::steady_clock::now() + kTryFor;
  do {
    if (ofd_lock(fd, offset, length, type, false)) return true;
    if (errno != EAGAIN && errno != EACCES) return false;
    ::sched_yield();
  } while (std::chrono::steady_clock::now() < until);
  return ofd_lock(fd, offset, length, type, true);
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
