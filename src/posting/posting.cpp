#include "posting/posting.h"

#include "posting/commercial_run.h"
#include "posting/posting_routines.h"

namespace posting {

void init_posting() {
  register_run_guards();
  register_posting_routines();
}

}  // namespace posting
