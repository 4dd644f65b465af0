// ZQINV65: recosting the stock of a range of items (by accounting code):
// by a fixed factor of its value, at a sales price times a factor, or at
// the last purchase cost. Each item whose value changes gets a value
// adjustment "AJINV" in the period's movement file (quantity 0, so a later
// recalculation applies it again), and the differences, summed per item
// account, make a voucher "AI" in the pending journal against the
// counter-account ("CORRECCION MONETARIA"), balanced to the cent.
//
// All or nothing: the new balances, the adjustment lines, the voucher and
// the run counter NUMAJ.MEM are named first in an intent record
// ("ZQRECOST.INT" in the company folder) and written after; a run cut
// short is finished by the next opener of the balances (the recosting
// itself, the recalculation, the archive and the voucher options), so that
// no item is recosted twice and no voucher stands without its adjustments.
#pragma once

#include <cstdint>
#include <string>

namespace inventory {

enum class RecostMode { Factor, Price, LastCost };

struct RecostRequest {
  RecostMode mode = RecostMode::Factor;
  double percentage = 0;        // factor and price modes: factor = 1 + percentage / 100
  char price_list = 'A';        // price mode: PRECIO_A to PRECIO_D
  std::string counter_account;  // the voucher's counter line (none: no counter line)
  std::string voucher;          // the voucher number (empty: no voucher)
  int32_t date = 0;             // of the adjustments and the voucher
  // The accounting codes of the items (CODIGO), as the range dialog leaves
  // them: empty start from the first, "\xFE" end to the last.
  std::string from, to;
};

struct RecostRun {
  bool done = false;       // written (else told why)
  size_t recosted = 0;     // items whose value changed
  bool voucher = false;    // a voucher went to the pending journal
};

// Recosts the current period's balances of the items in the range.
[[nodiscard]] RecostRun recost_items(const RecostRequest& request);

// Finishes a recosting a killed run left (nothing when there is none);
// false after telling why not (the caller stops).
[[nodiscard]] bool settle_dead_recost();

void ZQINV65();

void register_recosting_functions();

}  // namespace inventory
