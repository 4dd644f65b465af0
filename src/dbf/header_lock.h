// HeaderLock: a table's header lock held for a scope (lock_scheme.h).
#pragma once

#include "dbf/engine_error.h"
#include "dbf/lock_scheme.h"
#include "dbf/os_file.h"
#include "xbase/file_lock.h"

namespace dbf {

// Blocking by default: it is only ever held for a few writes.
class HeaderLock {
 public:
  // Try: held() says whether the lock was free; nothing is waited for.
  enum class Take { Wait, Try };
  explicit HeaderLock(OsFile& f, bool active, Take take = Take::Wait) : f_(f), active_(active) {
    if (active_ && take == Take::Try)
      active_ = xb::try_lock_range(f_.fd(), kHeaderLockOffset, 1, true);
    else if (active_ && !xb::wait_lock_range(f_.fd(), kHeaderLockOffset, 1, true))
      throw DbfError("No se puede bloquear la cabecera de " + f_.path());
  }
  ~HeaderLock() {
    if (active_) xb::unlock_range(f_.fd(), kHeaderLockOffset, 1);
  }
  bool held() const { return active_; }
  HeaderLock(const HeaderLock&) = delete;
  HeaderLock& operator=(const HeaderLock&) = delete;

 private:
  OsFile& f_;
  bool active_;
};

}  // namespace dbf
