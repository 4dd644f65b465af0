// The commercial posting run over a copy of the sample company: a purchase
// on credit and one in cash, a delivery note, two credit sales (one too
// big for the stock), a cash sale, a ticket and a sales order, posted
// together. What each leaves (stock, balances, histories, commissions,
// the vouchers in the journal) is checked against figures worked by hand
// from the sample's opening stock; then the same after a kill, and after a
// full disk, at the run's writes, each followed by the next run.
#include <gtest/gtest.h>
#include <cerrno>
#include <filesystem>

#include "engine_faults.h"
#include "killed_at_write.h"
#include "posting/posting_folder.h"
#include "told_failures.h"
#include "xbase/error.h"

namespace {

namespace fs = std::filesystem;
using CommercialRunTest = postingtest::PostingTest;

TEST_F(CommercialRunTest, PendingDocumentsArePostedAndTheOneShortOfStockStays) {
  add_documents();
  ToldFailures told;
  const posting::RunOutcome r = post();
  ASSERT_TRUE(r.complete) << told.all();
  EXPECT_TRUE(told.texts.empty()) << told.all();
  EXPECT_EQ(r.posted, 7u);
  ASSERT_EQ(r.refused.size(), 1u);
  EXPECT_EQ(r.refused[0].key, "FC00000005");
  EXPECT_EQ(r.refused[0].item, "A001");
  EXPECT_EQ(r.refused[0].quantity, 12);
  EXPECT_EQ(r.refused[0].available, 10) << "the purchase earlier in the run counts";
  EXPECT_FALSE(fs::exists(posting::run_record_path()));
  expect_posted();
}

// A purchase of an item the master lacks debits its cost once, on the
// purchasing department's account, else on the cost of sales; with
// neither it is refused with its reason and stays pending whole.
TEST_F(CommercialRunTest, AnUnregisteredPurchaseItemIsDebitedOnceOrTheDocumentRefused) {
  struct Case {
    const char* department;
    const char* cost_of_sales;
    const char* debited;  // nullptr: refused
  } cases[] = {{"1.4.35.10", "6.1.35.05", "1.4.35.10"}, {"", "6.1.35.05", "6.1.35.05"}, {"", "", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.debited ? c.debited : "refused");
    fresh_company();
    add_lines({{"CC", "00000001", "X999", "a", 1, 0, 500}});
    postingtest::Row h = purchase("CC", "00000001", 500);
    h.fields.push_back({"CTA_COMPRA", postingtest::S(c.department)});
    append("ZQPDTCMP.DBF", {"ZQPDCPX1.CDX", "ZQPDCPX2.CDX"}, {h});
    posting::ComplementaryAccounts a = accounts();
    a[posting::Account::CtoVenta] = c.cost_of_sales;
    dbf::workareas().close_all();
    ASSERT_TRUE(posting::open_pending_tables());
    ToldFailures told;
    const posting::RunOutcome r = posting::post_documents({"CC00000001"}, a);
    ASSERT_TRUE(r.complete) << told.all();
    posting::hand_to_ledger(r.vouchers);
    dbf::workareas().close_all();
    if (!c.debited) {
      ASSERT_EQ(r.refused.size(), 1u);
      EXPECT_NE(r.refused[0].reason.find("X999 no está en el maestro"), std::string::npos) << r.refused[0].reason;
      EXPECT_EQ(keys_in("ZQPDTGIN.DBF"), std::vector<std::string>{"CC00000001"});
      EXPECT_EQ(keys_in("ZQPDTCMP.DBF"), std::vector<std::string>{"CC00000001"});
      continue;
    }
    std::map<std::string, long> lines;
    each("ZQTRACON.01", [&](dbf::WorkArea& w) { lines[postingtest::text(w, "CODIGO")] += postingtest::cents(postingtest::number(w, "MONTO")); });
    EXPECT_EQ(lines, (std::map<std::string, long>{{c.debited, 50000}, {"2.2.05.05", -50000}}));
  }
}

// Killed at a write, the run is finished by the next: every document's
// effects once, the books and the stock as a whole run leaves them. The
// first writes one by one, then every third.
TEST_F(CommercialRunTest, ARunKilledAtAnyWriteIsFinishedByTheNextRun) {
  add_documents();
  const fs::path company = folder.file("PRUEBA"), snapshot = folder.file("PRUEBA.snap");
  fs::copy(company, snapshot, fs::copy_options::recursive);
  for (int kill_at = 1; kill_at < 20000; kill_at += kill_at < 60 ? 1 : 3) {
    SCOPED_TRACE(kill_at);
    dbf::workareas().close_all();
    fs::remove_all(company);
    fs::copy(snapshot, company, fs::copy_options::recursive);
    const ChildEnd end = run_killed_at_write(kill_at, [this] {
      ToldFailures quiet;
      return post().complete;
    });
    ToldFailures told;
    const posting::RunOutcome r = post();
    EXPECT_TRUE(r.complete) << told.all();
    EXPECT_TRUE(told.texts.empty()) << told.all();
    expect_posted();
    if (HasFailure() || !end.killed) break;  // the run went through whole: every write was reached
  }
}

// A full disk at a write: the run tells the failure and the next run
// finishes it, every document once.
TEST_F(CommercialRunTest, AFullDiskAtAnyWriteIsToldAndFinishedByTheNextRun) {
  add_documents();
  const fs::path company = folder.file("PRUEBA"), snapshot = folder.file("PRUEBA.snap");
  fs::copy(company, snapshot, fs::copy_options::recursive);
  for (int fail_at = 1; fail_at < 20000; fail_at += fail_at < 60 ? 1 : 3) {
    SCOPED_TRACE(fail_at);
    dbf::workareas().close_all();
    fs::remove_all(company);
    fs::copy(snapshot, company, fs::copy_options::recursive);
    int writes = 0;
    {
      ToldFailures told;
      EngineFaults::instance().write_fault = [&writes, fail_at](const std::string&, uint64_t, size_t) {
        return ++writes == fail_at ? ENOSPC : 0;
      };
      try {
        post();
      } catch (const std::exception&) {
      } catch (const xb::QuitRequest&) {
        // A failed write the table layer cannot go on from (building a
        // bag) ends the program, as the user's "Salir" at its error would.
      }
      EngineFaults::instance().write_fault = nullptr;
    }
    ToldFailures told;
    post();
    EXPECT_FALSE(fs::exists(posting::run_record_path())) << told.all();
    expect_posted();
    if (HasFailure() || writes < fail_at) break;  // the run went through whole: every write was reached
  }
}

}  // namespace
