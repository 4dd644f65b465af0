// ZQINV45: the inventory archive option ("INV" 4 5; the voucher options
// call it to archive at once). The user picks the pending documents and
// the voucher's counter-accounts; each document is archived (GENPNCNTI,
// archive_document.h) into the current period and, in a company of
// inventory kind "p", the vouchers written are posted unattended through
// ZQCON43.
//
// Only the vouchers this run wrote are posted: the journal's own pending
// vouchers wait for the user's posting run.
#pragma once

#include <string>
#include <vector>

#include "inventory/archive_accounts.h"

namespace inventory {

void ZQINV45();

struct ArchiveRun {
  bool left = false;                  // a line stayed pending, or a document failed (told)
  std::vector<std::string> vouchers;  // keys of the vouchers written into the pending journal
};

// What ZQINV45 does after its dialogs, without posting: archives the
// pending documents `keys` (kind + number; every one when empty) into the
// current period in the pending file's kind and number order (a transfer's
// entry side right after its exit side, at the exit's place), with
// `accounts` as the vouchers' counter-accounts, the
// pending file held exclusively throughout; the tables it opened are
// closed again.
ArchiveRun archive_pending(std::vector<std::string> keys, const CounterAccounts& accounts);

// Before an option lists, changes, deletes or adds to the pending
// movements (the voucher options with their pending picker and the
// transfer dialog, the archive's own picker): an archive that died is
// finished first, so that nothing it archived is offered, changed or
// archived again; while another terminal archives, or while a dead
// archive waits for the terminals that have the pending file open, the
// option is refused with a plain message (accounting/pending_run_guard.h).
// True when the option may go on. The tables it opened are closed again.
[[nodiscard]] bool settle_dead_archive();

void register_archive_functions();

}  // namespace inventory
