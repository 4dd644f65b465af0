// The journal voucher as the user prints it: a text listing of its pending
// lines, sent where the output script "zqInfor" says (screen, printer port
// or a file) and always shown in the report viewer.
#pragma once

#include <string>

namespace accounting {

// The listing of a pending voucher, or why there is none: a voucher
// without pending lines and a journal that cannot be read are different
// answers.
struct VoucherListing {
  enum class Outcome { Listed, NoLines, Unreadable };
  Outcome outcome = Outcome::NoLines;
  std::string text;  // the listing when Listed; the reason when Unreadable
};

// The listing of the pending voucher `key` (TIPO_COMP + COMPROBA): header,
// one row a line with the account's name, debit and credit columns and the
// totals.
[[nodiscard]] VoucherListing voucher_listing(const std::string& key);

// SELECFRMCNT: prints the voucher OAP99:cElDocImp names, after the output
// script "zqInfor" (report keys CKEYINF1 "25", CKEYINF3 "ASCNT") chose
// where; the next question waits while the viewer shows it.
void SELECFRMCNT();

}  // namespace accounting
