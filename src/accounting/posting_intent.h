// The intent record of a batch of checked vouchers being posted, and the
// order of its writes.
//
// Invariant: a batch is posted in these stages, in this order, and the
// intent record exists exactly while stages 2 to 4 may be incomplete:
//   1. the intent record is written whole (a temporary file renamed over the
//      record's name): the period and the files of its journal and balances,
//      the pending lines of the batch's vouchers in posting
//      order (record number, voucher key, code, amount in cents, and whether
//      the line reaches the journal or is a dropped sub-ledger line) and the
//      change to every balance record the batch moves (debits and credits
//      added, in cents, and the date of the last line);
//   2. for each line in order: the sub-ledger hook, then the append of the
//      line to the period journal (lines that reach it);
//   3. each balance record in turn is locked, read, and its new sums are
//      appended to the intent record (a note) before they are written
//      (balance_update.h);
//   4. the pending lines are marked deleted;
//   5. the intent record is removed.
// The run holds the pending journal exclusively throughout, and nothing
// packs the pending journal while an intent record exists (pending_guard.h),
// so the record numbers stay valid until the next run finishes the batch,
// in the batch's own period whatever period is open then. A run killed at any instant therefore leaves either no intent
// record (the batch untouched, or wholly posted) or one the next run
// completes: the journal lines of a key already present are the first lines
// of that voucher (before stage 1 no key of the batch was in the journal,
// and a key is in a batch once), the rest are appended; a balance record
// with a note is given the noted sums, one without has its change added
// under its lock; stages 4 and 5 are idempotent (deleted marks). The
// sub-ledger hook of the one line in flight at the kill may run twice;
// nothing else repeats. (A sum another terminal adds to a noted record
// between the kill and the next run is the one thing that run overwrites.)
//
// The record survives the death of the process (it is in the file system
// before any table changes), not a power failure: it is not synced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "accounting/balance_update.h"
#include "accounting/cents.h"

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
  std::vector<BalanceImage> written;   // the notes of stage 3: whole sums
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

// Appends the notes of stage 3 to the record, each one written before the
// call returns; a failed write throws to the error handler.
class IntentNotes {
 public:
  explicit IntentNotes(std::string path) : path_(std::move(path)) {}
  ~IntentNotes();
  IntentNotes(const IntentNotes&) = delete;
  IntentNotes& operator=(const IntentNotes&) = delete;
  void note(const BalanceImage& written);

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace accounting
