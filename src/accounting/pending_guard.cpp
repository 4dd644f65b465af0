#include "accounting/pending_guard.h"

#include "accounting/posting_intent.h"
#include "accounting/record_file.h"
#include "accounting/voucher_save.h"
#include "runner/dbuse.h"

namespace accounting {

bool pending_may_pack(dbf::WorkArea& pending) {
  const std::string& path = pending.table().path();
  // Only the pending journal has these records beside it.
  if (record_file_exists(save_record_path(path))) tell_settled(settle_save(pending));
  return !record_file_exists(save_record_path(path)) && !record_file_exists(intent_path(path));
}

void guard_pending_journal() {
  static bool done = false;
  if (done) return;
  done = true;
  runner::add_pack_guard([](dbf::WorkArea& t) { return pending_may_pack(t); });
}

}  // namespace accounting
