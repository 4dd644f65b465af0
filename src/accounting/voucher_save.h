// Saving a voucher into the pending journal (or a document into another
// area's pending file with the same shape), all or nothing.
//
// A save replaces the old lines of a changed voucher (none for a new one)
// by the new lines (none for a voucher deleted) and, for a new voucher of a counted type, advances the
// type's counter. It writes, in this order, holding the pending journal's
// file lock (and the counter's record lock) throughout:
//   1. the save record beside the pending journal (ZQPDTCON.SAV, written
//      whole under a work name, synced, renamed, and its folder synced, so
//      that a power cut finds it too): the record count before the
//      new lines, each new line and each old line (record number) by its
//      key, account and amount, and the counter's move (kind, from, to);
//   2. the new lines, appended after that count, and committed;
//   3. the counter's successor, synced before anything is told;
//   4. the deletion marks of the old lines, committed;
//   5. the save record goes (the commits and the counter's advance have
//      synced what it protects; a record that comes back after a power
//      cut finds its save whole and settles it again to the same end).
// A save cut anywhere (killed, or a write failed) leaves a save record,
// which the next holder of the pending journal settles before anything
// else: when every new line is in the file, the save is finished (the old
// lines still live are deleted, the counter moved if it still holds the
// old number); otherwise it is undone (the new lines that made it are
// deleted, and the counter was never written). So the pending journal
// holds wholly the old voucher or wholly the new one, and the counter moves
// only with a voucher that is saved. Nothing packs the pending journal while
// a save record exists (pending_guard.h), so its record numbers hold.
//
// Who settles: a save (under the file lock, before its own), the journal
// entry as it opens the pending journal, the posting run (which holds it
// exclusively), and the pack guard before any pack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbf/work_area.h"

namespace common {
class NumberClaim;
}

namespace accounting {

std::string save_record_path(const std::string& pending_journal);

// The fields a pending file's lines are known by in a save record: the
// document's kind and number (its key), the line's code and amount. The
// record names them, so whoever settles it needs no knowledge of the file.
struct LineFields {
  std::string kind, number, code, amount;
};
// The pending journal's.
LineFields journal_line_fields();

// Stages 1 to 5 for the live records of `lines` (each stamped with its
// voucher's key; null for none: a voucher deleted) replacing records `old`
// of `pending`, which the caller
// holds under its file lock (or exclusively); `claim` (may be null) is the
// number taken for the voucher, of counter `kind`. Throws when a write
// fails: the save record is then left for settle_save().
void write_voucher(dbf::WorkArea& pending, dbf::WorkArea* lines, const std::vector<uint32_t>& old,
                   common::NumberClaim* claim, int kind, const LineFields& fields = journal_line_fields());

enum class Settled { Nothing, Finished, Undone, Failed };
struct SettleResult {
  Settled what = Settled::Nothing;
  std::string key;    // the voucher the record was saving
  bool journal = true;  // of the pending journal (else another area's document)
  std::string error;  // why it failed (Failed)
};
// Settles the save record left beside `pending` (held under its file lock
// or exclusively by the caller). Failed leaves the record in place.
SettleResult settle_save(dbf::WorkArea& pending);
// The same for an opener that holds the pending journal shared: takes the
// file lock (the usual wait, which the user may cancel) only when a record
// is there, and says to the user what was settled. False when a record is
// still there (cancelled, or it could not be settled).
bool settle_save_on_open(dbf::WorkArea& pending);
// Tells the user what `r` settled (nothing for Nothing).
void tell_settled(const SettleResult& r);
// After a write of a save (or a deletion) failed, its record is settled at
// once. True when that finished the work (every new line had reached the
// file): the failed write is still told, `told`, through the handler under
// `routine`. False when the old lines stand.
bool settle_after_failed_write(dbf::WorkArea& pending, const std::string& routine, const std::string& told);

}  // namespace accounting
