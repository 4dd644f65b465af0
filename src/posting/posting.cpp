/*
 * Registers the run guards, the settler that sales documents call for a killed run, and the
 * posting routines.
 */
#include "posting/posting.h"

#include "posting/commercial_run.h"
#include "posting/posting_option.h"
#include "posting/posting_routines.h"
#include "sales/posting_settle.h"

namespace posting {

void init_posting() {
  register_run_guards();
  sales::set_posting_settle(finish_dead_run_for_documents);
  register_posting_routines();
}

}  // namespace posting
