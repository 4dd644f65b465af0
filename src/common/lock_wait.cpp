#include "common/lock_wait.h"

#include "runner/net.h"

namespace common {

bool wait_for_lock(const std::function<bool()>& try_lock, const std::string& file, const std::string& action_name) {
  return runner::ACCIONRED(try_lock, action_name, false, file);
}

}  // namespace common
