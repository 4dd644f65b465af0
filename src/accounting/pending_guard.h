// What keeps the pending journal's record numbers valid while a record
// beside it names its lines by them (a voucher save cut short,
// voucher_save.h; a posting batch left half posted, posting_intent.h):
// before any pack of the pending journal through DBUSE, a save left cut
// short is settled, and the pack is skipped while either record remains.
#pragma once

#include "dbf/work_area.h"

namespace accounting {

// Registered once, by init_accounting().
void guard_pending_journal();

// Settles what guard_pending_journal() settles and says whether `pending`
// (held exclusively) may be packed now.
bool pending_may_pack(dbf::WorkArea& pending);

}  // namespace accounting
