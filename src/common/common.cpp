#include "common/common.h"

#include "common/messages.h"

namespace common {

void init_common() {
  static bool done = false;
  if (done) return;
  done = true;
  register_message_functions();
}

}  // namespace common
