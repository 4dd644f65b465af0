#include "accounting/pending_guard.h"

#include <filesystem>

#include "accounting/journal_line.h"
#include "accounting/posting_intent.h"
#include "accounting/record_file.h"
#include "accounting/voucher_save.h"
#include "dbf/os_file.h"
#include "dbf/workareas.h"
#include "runner/dbuse.h"

namespace accounting {

bool pending_may_pack(dbf::WorkArea& pending) {
  const std::string& path = pending.table().path();
  // Only the pending journal has these records beside it.
  if (record_file_exists(save_record_path(path))) tell_settled(settle_save(pending));
  if (record_file_exists(save_record_path(path)) || record_file_exists(intent_path(path))) return false;
  // A record removed without a sync could come back after a power cut and
  // name lines the pack has renumbered: its removal reaches the disk first.
  std::error_code ec;
  if (!std::filesystem::equivalent(path, dbf::resolve_file(pending_journal_path(), ".dbf"), ec)) return true;
  try {
    dbf::sync_folder_of(path);
  } catch (const dbf::DbfError&) {
    return false;
  }
  return true;
}

void guard_pending_journal() {
  static bool done = false;
  if (done) return;
  done = true;
  runner::add_pack_guard([](dbf::WorkArea& t) { return pending_may_pack(t); });
}

}  // namespace accounting
