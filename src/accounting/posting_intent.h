// The intent record of a batch of checked vouchers being posted, and the
// order of its writes.
//
// Invariant: a batch is posted in these stages, in this order, and the
// intent record exists exactly while stages 2 to 4 may be incomplete:
//   1. the intent record is written whole (a temporary file, synced, renamed
//      over the record's name, the folder synced): the period and the files
//      of its journal and balances, the pending lines of the batch's
//      vouchers in posting order (record number, voucher key, code, amount
//      in cents, and whether the line reaches the journal or is a dropped
//      sub-ledger line) and the change to every balance record the batch
//      moves (debits and credits added, in cents, and the date of the last
//      line);
//   2. for each line in order: the sub-ledger hook, then the append of the
//      line to the period journal (lines that reach it);
//   3. every balance record of the batch is locked and read, and one note
//      with each record's sums before and after the change is appended to
//      the record and synced; then the records are written, each giving its
//      lock back (balance_update.h);
//   4. the journal and the balances are synced, and the pending lines are
//      marked deleted and synced;
//   5. the intent record is removed.
// The run holds the pending journal exclusively throughout, and nothing
// packs the pending journal while an intent record exists (pending_guard.h),
// so the record numbers stay valid until the next run finishes the batch,
// in the batch's own period whatever period is open then. A run killed, or
// a machine stopped by a power cut, at any instant therefore leaves either
// no intent record (the batch untouched, or wholly posted) or one the next
// run completes: the journal lines of a key already present are the first
// lines of that voucher (before stage 1 no key of the batch was in the
// journal, and a key is in a batch once), the rest are appended; without a
// whole note of stage 3 no balance record was written, and each takes its
// change; with one, a record still holding its sums from before takes
// those after, and one that holds those after, or that another writer
// settled meanwhile (a "settled" note, balance_update.h), is left. Another
// terminal's sum added between the kill and that run is thus kept, and
// nothing is added twice. Stages 4 and 5 are idempotent (deleted marks).
// The sub-ledger hook of the one line in flight at the kill may run twice;
// nothing else repeats.
//
// Syncs per batch: the record and its folder (stage 1), the note (stage
// 3), and the tables of stage 4; stage 5 needs none, since a record that
// comes back after a power cut finds its batch already done, and the pack
// that would renumber its lines syncs the folder first.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "accounting/balance_update.h"
#include "accounting/cents.h"
#include "accounting/record_file.h"

namespace accounting {

struct IntentLine {
  uint32_t recno = 0;
  std::string key;
  std::string code;
  Cents amount = 0;
  bool to_journal = true;
};

// The period a batch posts into and the files it writes there.
struct IntentPeriod {
  std::string period;  // "01".."13"
  std::string journal, journal_by_code, journal_by_voucher, balances;
};

struct PostingIntent {
  IntentPeriod where;  // empty in a record written before it was kept
  std::vector<IntentLine> lines;
  std::vector<BalanceImage> balances;  // changes
  std::vector<BalanceWrite> writes;    // the note of stage 3, when whole
  std::set<uint32_t> settled;          // records another writer settled since
  // Whole sums noted record by record by the runs of an older version.
  std::vector<BalanceImage> written;
};

// The record's file beside the pending journal.
std::string intent_path(const std::string& pending_journal);

// Writes the record (stage 1); false when the file system refused.
bool write_intent(const std::string& path, const PostingIntent& intent);
// The record left by an interrupted run: nullopt when there is none;
// `damaged` is set when a file is there but cannot be read back whole.
std::optional<PostingIntent> read_intent(const std::string& path, bool& damaged);
void remove_intent(const std::string& path);

// The keys (each once) of the vouchers an interrupted run left half posted
// beside `pending_journal`; empty when none (or the record is unreadable).
std::vector<std::string> interrupted_keys(const std::string& pending_journal);

// Appends notes to the record, each one written and synced before the call
// returns; a failed write throws to the error handler.
class IntentNotes {
 public:
  explicit IntentNotes(std::string path) : notes_(std::move(path), "para anotar los saldos") {}
  IntentNotes(const IntentNotes&) = delete;
  IntentNotes& operator=(const IntentNotes&) = delete;
  // Stage 3: every balance record's sums before and after, in one note.
  void note_writes(const std::vector<BalanceWrite>& writes);
  // Another writer gave record `recno` its sums after (balance_update.h).
  void note_settled(uint32_t recno);

 private:
  void append(std::string text);

  NoteAppender notes_;
};

}  // namespace accounting
