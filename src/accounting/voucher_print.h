// The journal voucher as the user prints it: a text listing of its pending
// lines, sent where the output script "zqInfor" says (screen, printer port
// or a file) and always shown in the report viewer.
#pragma once

#include <functional>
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

// How a pending document of an area prints: the routine named in failures,
// the output script's report and form keys, the spool file made when the
// script names none, what the document is called in messages ("El asiento")
// and its listing.
struct DocumentPrint {
  const char* routine;
  const char* report_key;
  const char* form_key;
  const char* spool_name;
  const char* called;
  std::function<VoucherListing(const std::string& key)> listing;
};
// Prints the document OAP99:cElDocImp names after the output script
// "zqInfor" chose where, with the area's tables (`open_tables`, may be
// null) open while it is listed; the next question waits while the viewer
// shows it.
void print_pending_document(const DocumentPrint& how, const std::function<void()>& open_tables);

// SELECFRMCNT: prints the voucher OAP99:cElDocImp names, after the output
// script "zqInfor" (report keys CKEYINF1 "25", CKEYINF3 "ASCNT") chose
// where; the next question waits while the viewer shows it.
void SELECFRMCNT();

}  // namespace accounting
