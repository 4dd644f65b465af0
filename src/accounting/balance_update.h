// Moving the sums of period balance records: the one way every writer of
// DEBITOS, CREDITOS and FECHA_AL goes (posting now; the reversal, the
// rebuild of a voucher and the commercial posting use it too).
//
// Each record is locked first (waiting, with a message between tries and no
// cancel, as every balance write waits), read again under the lock, moved
// by its change and written before the lock goes: another terminal's sums
// written while this one waited are kept, never overwritten by values read
// earlier.
#pragma once

#include <cstdint>
#include <functional>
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
};

// Adds each change to its record of the balance area `b`, in the order
// given. `before_write` is told each record's new sums before they are
// written (a caller that must finish the work after a kill notes them
// there). A lock, read or write that fails throws to the error handler,
// as does a sum that would pass kMaxCents (the record then unchanged).
void add_to_balances(dbf::WorkArea& b, const std::vector<BalanceImage>& changes,
                     const std::function<void(const BalanceImage&)>& before_write = {});

// Writes whole sums noted by add_to_balances() before an interruption,
// each under its record's lock.
void write_balance_images(dbf::WorkArea& b, const std::vector<BalanceImage>& images);

}  // namespace accounting
