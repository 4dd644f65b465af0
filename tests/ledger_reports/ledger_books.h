// The sample company of the program folder with vouchers posted through the
// posting routine, ready for a ledger report: the core tables open, the
// open period 01 of 2026, and an output script that writes the report to
// PRUEBA\spool.txt and asks nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/scripted_user.h"
#include "reports/runner/report_fixture.h"

namespace ledgerreports {

struct VoucherLine {
  std::string code;
  double amount;  // greater than 0 a debit
  std::string detail = "";
  std::string party = "";  // CTA_DIR
};
struct Voucher {
  std::string type = "NT";
  std::string number;
  int day = 15;  // of January 2026
  std::vector<VoucherLine> lines;
};

class LedgerBooks : public reporttest::ReportTest {
 protected:
  void SetUp() override;
  // Writes the vouchers into the pending journal and posts them all.
  void post(const std::vector<Voucher>& vouchers);
  // Only writes them, as lines of the posting run of `area`.
  void write_pending(const std::vector<Voucher>& vouchers, const std::string& area = "CON");
  // Runs a report option; `from`/`to` answer the range dialog when the
  // report asks one.
  // `before` answers the windows the option shows before the range,
  // `after` those it shows after it.
  std::string run(const char* option, const char* from = nullptr, const char* to = "",
                  const std::function<void(kit::ScriptedUser&)>& before = {},
                  const std::function<void(kit::ScriptedUser&)>& after = {});
  // The report's lines after its page heading (date and title lines vary).
  static std::vector<std::string> body(const std::string& spool);
};

// The sums of the period's journal per account code and voucher, rebuilt
// from the journal file alone.
struct JournalSums {
  long long debits = 0, credits = 0;  // cents
};
JournalSums journal_sums(const std::string& code_prefix);

}  // namespace ledgerreports
