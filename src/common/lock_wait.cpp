#include "common/lock_wait.h"

#include "xbase/functions.h"
#include "xbase/native_block.h"

namespace common {

bool wait_for_lock(const std::function<bool()>& try_lock, const std::string& file, const std::string& action_name) {
  if (try_lock()) return true;
  const xb::Value block = xb::native_block([&try_lock](xb::Args&) { return xb::Value::logical(try_lock()); });
  return xb::call_function("ACCIONRED", {block, xb::Value::str(action_name), xb::Value::logical(false),
                                         xb::Value::str(file)})
      .l();
}

}  // namespace common
