// The check of one pending voucher before it is posted.
//
// A voucher is every pending line of the posting area with one key. It is
// posted only when:
// - its key is not yet in the period journal;
// - every line without a sub-ledger (APLICA blank) is on an accounting
//   card; a sub-ledger line on a code that is no accounting card is
//   dropped when the voucher posts (it feeds only its sub-ledger);
// - every date lies in the open period (the start-up script's _VALMES);
// - every amount and the debit and credit sums stay within kMaxCents;
// - the debits equal the credits in exact cents;
// - the balance records of every line that reaches the journal exist, at
//   every level of its account, in the period's balance file.
// The check reads the pending journal (selected by the caller, positioned
// anywhere) and leaves it positioned anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accounting/account_levels.h"
#include "accounting/cents.h"

namespace accounting {

struct VoucherLine {
  uint32_t recno = 0;
  std::string code;
  Cents amount = 0;
  int32_t date = 0;
  bool to_journal = true;
  bool sub_ledger = false;  // APLICA "B", "C" or "P"
  std::vector<uint32_t> balances;
};

struct VoucherCheck {
  enum class Verdict { Post, NoLines, AlreadyPosted, Bad };
  Verdict verdict = Verdict::Bad;
  std::vector<VoucherLine> lines;
  Cents debits = 0;
  Cents credits = 0;  // negative or 0
  // A fault the user must hear of (a missing balance record); empty for the
  // faults that leave the voucher pending silently.
  std::string message;
};

// `key`: the 10-character voucher key; `area`: the 3-letter posting area;
// `journal_has`: whether the period journal holds the key.
VoucherCheck check_voucher(const std::string& key, const std::string& area, bool journal_has,
                           AccountLevels& levels);

// True when the line is of the area (DPTO begins with it) and not deleted;
// the pending journal must be selected.
bool pending_line_of(const std::string& area);

}  // namespace accounting
