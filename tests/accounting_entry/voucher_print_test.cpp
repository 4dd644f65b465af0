// The printed listing of a pending voucher: what it holds, and the two
// ways of having none (no lines, a journal that cannot be read) kept apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "accounting/ledger_folder.h"
#include "accounting/voucher_print.h"
#include "accounting_entry/entry_folder.h"
#include "dbf/workareas.h"

namespace {

using accounting::VoucherListing;
using ledgertest::LedgerFolder;

TEST(VoucherListing, AVoucherWithoutLinesAndAnUnreadableJournalAreDifferentAnswers) {
  struct Case {
    const char* name;
    const char* key;
    bool damaged;  // the journal cut to a few bytes, so its header is short
    VoucherListing::Outcome outcome;
    const char* holds;
  } cases[] = {
      {"listed", "NT00000009", false, VoucherListing::Outcome::Listed, "ASIENTO CONTABLE  NT 00000009"},
      {"another voucher", "NT00000001", false, VoucherListing::Outcome::NoLines, ""},
      {"damaged journal", "NT00000009", true, VoucherListing::Outcome::Unreadable,
       "No se pudo leer el pendiente de contabilidad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerFolder f;
    for (const char* code : {"1.1.05.05", "4.1.35.05"}) f.add_account_with_groups(code);
    entrytest::add_pending_voucher(f);
    if (c.damaged) std::filesystem::resize_file("EMP/ZQPDTCON.DBF", 10);
    const VoucherListing listing = accounting::voucher_listing(c.key);
    dbf::workareas().close_all();
    EXPECT_EQ(listing.outcome, c.outcome);
    EXPECT_NE(listing.text.find(c.holds), std::string::npos) << listing.text;
    if (c.outcome == VoucherListing::Outcome::Listed) {
      EXPECT_NE(listing.text.find("100.00"), std::string::npos) << listing.text;
      EXPECT_EQ(listing.text.find("no cuadra"), std::string::npos) << listing.text;
    }
  }
}

}  // namespace
