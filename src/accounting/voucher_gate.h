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
// The check reads the pending journal (positioned anywhere) and leaves it
// positioned anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "accounting/account_levels.h"
#include "accounting/cents.h"
#include "dbf/work_area.h"
#include "xbase/value.h"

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
  // Why a Bad voucher stays pending, for the list of what a run left
  // behind: its first fault in line order, or the unbalance.
  std::string reason;
};

// The check as one posting run makes it, voucher after voucher: the
// pending journal's field positions are found once, and the open-period
// rule is asked once for each date (its answer depends only on the date
// and the period settings, which a run does not change). The gate tests
// the posting area itself, by field position; the pending journal's filter
// (the same test as text, kept for the hooks) is set aside while it reads.
class VoucherGate {
 public:
  // `pending`: the pending journal's area; `area`: the 3-letter posting
  // area; `levels`: the run's card look-ups.
  VoucherGate(dbf::WorkArea& pending, std::string area, AccountLevels& levels);

  // `key`: the 10-character voucher key; `journal_has`: whether the period
  // journal holds the key.
  VoucherCheck check(const std::string& key, bool journal_has);

  // True when the pending journal's current line is of the area (DPTO
  // begins with it) and not deleted.
  bool line_of_area();

  // TIPO_COMP+COMPROBA of the current line.
  std::string key_of_line();

  // The keys of the area's vouchers in the pending journal's order, each
  // once.
  std::vector<std::string> keys_of_area();

 private:
  std::string text(int field);
  xb::Value value(int field);  // an absent field reads as NIL
  // Whether the current line's TIPO_COMP+COMPROBA is `key`.
  bool line_has_key(const std::string& key);
  bool date_in_open_period(const xb::Value& date);

  dbf::WorkArea& w_;
  std::string area_;
  AccountLevels& levels_;
  int codigo_, tipo_comp_, comproba_, fecha_com_, monto_, aplica_, dpto_;
  std::unordered_map<int32_t, bool> open_dates_;
};

}  // namespace accounting
