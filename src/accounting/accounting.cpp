#include "accounting/accounting.h"

#include "accounting/posting.h"
#include "xbase/functions.h"

namespace accounting {

void init_accounting() {
  static bool done = false;
  if (done) return;
  done = true;
  xb::register_functions({
      {"ZQCON43", [](xb::Args&) { ZQCON43(); return xb::Value(); }},
  });
}

}  // namespace accounting
