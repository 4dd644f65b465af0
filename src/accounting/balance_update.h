// Moving the sums of period balance records: the one way every writer of
// DEBITOS, CREDITOS and FECHA_AL goes (posting now; the reversal, the
// rebuild of a voucher and the commercial posting use it too).
//
// Each record is locked first (waiting, with a message between tries and no
// cancel, as every balance write waits), read again under the lock, moved
// by its change and written before the lock goes: another terminal's sums
// written while this one waited are kept, never overwritten by values read
// earlier.
//
// A posting killed while writing its balances leaves, in its intent record
// (posting_intent.h), every record's sums before and after its change. Until
// that posting is finished, a record so noted holds one or the other; any
// other writer that locks it first gives it the sums after (a record still
// as before never had the change) and notes that it did, so the sum it then
// adds is kept and the finishing run adds nothing twice.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "accounting/cents.h"

namespace dbf {
class WorkArea;
}

namespace accounting {

// A change to one balance record (`debits`, `credits`: the amounts added,
// credits positive) or, for a written image, the record's whole sums; the
// date of the last line is set either way.
struct BalanceImage {
  uint32_t recno = 0;
  Cents debits = 0;
  Cents credits = 0;
  int32_t last_date = 0;  // day number of FECHA_AL
  bool operator==(const BalanceImage&) const = default;
};

// A record's whole sums read under its lock, and those a change gives it.
struct BalanceWrite {
  BalanceImage before;
  BalanceImage after;
};

using NoteWrites = std::function<void(const std::vector<BalanceWrite>&)>;

// Adds each change to its record of the balance area `b`. With
// `before_writes` (a caller that must finish the work after a kill), every
// record is locked and read first, in the order given, and the caller is
// told all their sums before and after while none is written yet; then
// each is written and its lock given back. Without it, record by record,
// each settled first when an interrupted posting noted it. A lock, read or
// write that fails throws to the error handler, as does a sum that would
// pass kMaxCents (the records then unchanged).
void add_to_balances(dbf::WorkArea& b, const std::vector<BalanceImage>& changes,
                     const NoteWrites& before_writes = {});

// Finishes the writes an interrupted posting noted: each record, under its
// lock, that still holds its sums from before gets those after; one that
// holds those after, or that another writer settled (`settled`), is left.
// A record holding neither was changed behind the note: thrown as damage.
void finish_balance_writes(dbf::WorkArea& b, const std::vector<BalanceWrite>& writes,
                           const std::set<uint32_t>& settled);

// Writes whole sums noted by an older posting before an interruption, each
// under its record's lock.
void write_balance_images(dbf::WorkArea& b, const std::vector<BalanceImage>& images);

}  // namespace accounting
