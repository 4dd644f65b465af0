// Two terminals: a posting run holds the pending journal against a second
// one, and a run killed in the middle of a voucher is finished by the next.
// The other terminal is this test program started with "--post" (main.cpp).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "accounting/entry_save.h"
#include "accounting/ledger_checker.h"
#include "accounting/ledger_folder.h"
#include "accounting/balance_update.h"
#include "dbf/workareas.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"
#include "keep_disk_sync.h"

extern char** environ;

namespace {

using ledgertest::LedgerFolder;
using ledgertest::Line;

pid_t start_terminal(const std::string& folder, const std::string& mode) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string flag = "--post";
  char* argv[] = {self.data(), flag.data(), const_cast<char*>(folder.c_str()), const_cast<char*>(mode.c_str()),
                  nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ), 0);
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

Line line(const std::string& code, double amount, const std::string& number, const char* aplica = " ") {
  Line l;
  l.code = code;
  l.amount = amount;
  l.comproba = number;
  l.aplica = aplica;
  return l;
}

void two_vouchers(LedgerFolder& f) {
  for (const char* c : {"1.1.10.05", "4.1.35.05", "5.1.05.05"}) f.add_account_with_groups(c);
  f.add_voucher({line("1.1.10.05", 100, "00000001", "B"), line("4.1.35.05", -30, "00000001"),
                 line("1.1.10.05", -70, "00000001", "B")});
  f.add_voucher({line("1.1.10.05", 5, "00000002", "B"), line("5.1.05.05", 5, "00000002"),
                 line("1.1.10.05", -10, "00000002", "B")});
}

std::string joined(const std::vector<std::string>& v) {
  std::string t;
  for (const auto& s : v) t += s + "\n";
  return t;
}

TEST(PostingTerminals, ASecondRunIsRefusedWhileOneRuns) {
  LedgerFolder f;
  two_vouchers(f);
  const pid_t other = start_terminal(f.path(), "hold");
  while (!std::filesystem::exists(f.path() + "/ready")) ::usleep(1000);
  f.post();  // the other terminal holds the pending journal
  EXPECT_EQ(f.messages().size(), 1u) << joined(f.messages());
  EXPECT_NE(joined(f.messages()).find("No puede Obtener un Archivo Abierto"), std::string::npos);
  EXPECT_EQ(f.live_records("EMP/ZQTRACON.01"), 0u);
  { std::FILE* go = std::fopen((f.path() + "/go").c_str(), "w"); std::fclose(go); }
  const int status = wait_for(other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(f.live_records("EMP/ZQTRACON.01"), 6u);  // posted once, by the other terminal
  EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 0u);
  EXPECT_EQ(f.debits("1.1.10.05"), 10500);
  EXPECT_TRUE(ledgertest::check_ledger("EMP/", {}).empty());
}

TEST(PostingTerminals, ARunKilledInAVoucherIsFinishedByTheNextRun) {
  const KeepDiskSync keep_disk_sync;
  // The N-th sub-ledger hook: first or last line of the first voucher, first
  // or last of the second (the first then wholly posted).
  for (int kill_at : {1, 2, 3, 4}) {
    SCOPED_TRACE("muerte en el gancho " + std::to_string(kill_at));
    LedgerFolder f;
    two_vouchers(f);
    const int status = wait_for(start_terminal(f.path(), "die-" + std::to_string(kill_at)));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_TRUE(std::filesystem::exists("EMP/ZQPDTCON.PST"));
    const size_t journal_at_kill = f.live_records("EMP/ZQTRACON.01");
    EXPECT_EQ(journal_at_kill, kill_at == 2 ? 2u : kill_at == 3 ? 3u : kill_at == 4 ? 5u : 0u);

    f.post();
    const std::string told = joined(f.messages());
    // Told how many vouchers were finished, not each key.
    EXPECT_NE(told.find("había dejado 2 asientos del período 01 a medio archivar"), std::string::npos) << told;
    EXPECT_EQ(told.find("Existen asientos sin archivar"), std::string::npos) << told;
    EXPECT_FALSE(std::filesystem::exists("EMP/ZQPDTCON.PST"));
    EXPECT_EQ(f.live_records("EMP/ZQTRACON.01"), 6u);
    EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 0u);
    EXPECT_EQ(f.debits("1."), 10500);
    EXPECT_EQ(f.credits("1.1.10.05"), 8000);
    const auto faults = ledgertest::check_ledger("EMP/", {});
    EXPECT_TRUE(faults.empty()) << joined(faults);
  }
}

// Killed at its first write after the batch's record went: the batch's
// pending lines were already marked deleted in the file, so the next run
// posts nothing twice.
TEST(PostingTerminals, ARunKilledAfterABatchLeavesItsLinesDeleted) {
  const KeepDiskSync keep_disk_sync;
  LedgerFolder f;
  two_vouchers(f);
  const int status = wait_for(start_terminal(f.path(), "die-after-batch"));
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_FALSE(std::filesystem::exists("EMP/ZQPDTCON.PST"));
  EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 0u);
  f.post();
  EXPECT_EQ(f.live_records("EMP/ZQTRACON.01"), 6u);
  EXPECT_EQ(f.debits("1.1.10.05"), 10500);
  EXPECT_TRUE(ledgertest::check_ledger("EMP/", {}).empty());
}

// Killed while the balances are written: at a balance record's write, or at
// the note of every record's sums before and after that comes before them.
// The next run gives each noted record still as before its sums after, and
// without a note adds every change: every amount is in the balances once.
TEST(PostingTerminals, ARunKilledWhileWritingBalancesIsFinishedOnce) {
  const KeepDiskSync keep_disk_sync;
  const std::pair<const char*, int> kills[] = {{"ZQDAACON.01", 1}, {"ZQDAACON.01", 5}, {"ZQDAACON.01", 12},
                                               {"ZQPDTCON.PST", 1}};
  for (const auto& [file, at] : kills) {
    {
      SCOPED_TRACE(std::string(file) + " escritura " + std::to_string(at));
      LedgerFolder f;
      two_vouchers(f);
      const int status = wait_for(start_terminal(f.path(), "die-write-" + std::to_string(at) + "-" + file));
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      ASSERT_TRUE(std::filesystem::exists("EMP/ZQPDTCON.PST"));
      f.post();
      EXPECT_FALSE(std::filesystem::exists("EMP/ZQPDTCON.PST"));
      EXPECT_EQ(f.live_records("EMP/ZQTRACON.01"), 6u);
      EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 0u);
      EXPECT_EQ(f.debits("1."), 10500);
      EXPECT_EQ(f.credits("1.1.10.05"), 8000);
      EXPECT_EQ(f.credits("4."), 3000);
      const auto faults = ledgertest::check_ledger("EMP/", {});
      EXPECT_TRUE(faults.empty()) << joined(faults);
    }
  }
}

// Killed at any write of a run; before the next run the user opens the
// journal entry (which packs the pending journal when nothing forbids it)
// and saves a voucher. The next run finishes the batch and posts the new
// voucher, and the books check clean.
TEST(PostingTerminals, ARunKilledAtAnyWriteIsFinishedAfterTheJournalEntrySavesAVoucher) {
  const KeepDiskSync keep_disk_sync;
  int writes = 0;
  {
    LedgerFolder f;
    two_vouchers(f);
    const int status = wait_for(start_terminal(f.path(), "die-any-0"));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream(f.path() + "/writes") >> writes;
  }
  ASSERT_GT(writes, 5);
  int with_intent = 0;
  for (int at = 1; at <= writes; ++at) {
    SCOPED_TRACE("escritura " + std::to_string(at) + " de " + std::to_string(writes));
    LedgerFolder f;
    two_vouchers(f);
    const int status = wait_for(start_terminal(f.path(), "die-any-" + std::to_string(at)));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    with_intent += std::filesystem::exists("EMP/ZQPDTCON.PST");
    ledgertest::EntryVoucher v;
    v.type = "XX";
    v.number = "77";
    v.lines = {{"5.1.05.05", 40}, {"4.1.35.05", -40}};
    EXPECT_TRUE(ledgertest::save_in_journal_entry(v));
    dbf::workareas().close_all();
    f.post();
    const std::string told = joined(f.messages());
    EXPECT_EQ(told.find("cambiaron"), std::string::npos) << told;
    EXPECT_FALSE(std::filesystem::exists("EMP/ZQPDTCON.PST"));
    EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 0u);
    EXPECT_EQ(f.live_records("EMP/ZQTRACON.01"), 8u);
    EXPECT_EQ(f.debits("1."), 10500);
    EXPECT_EQ(f.debits("5."), 500 + 4000);
    EXPECT_EQ(f.credits("4."), 3000 + 4000);
    const auto faults = ledgertest::check_ledger("EMP/", {});
    EXPECT_TRUE(faults.empty()) << joined(faults);
  }
  EXPECT_GT(with_intent, 0) << "no kill left a batch half posted";
}

// Killed at any write of a run; before the next run another terminal adds
// 7.00 to the debits of one of the batch's balance records (as any writer
// of balances does). The next run finishes the batch: the other terminal's
// sum is kept and the batch's amounts are in the balances once.
TEST(PostingTerminals, ASumAddedBetweenAKillAndTheNextRunIsKeptAndNothingDoubled) {
  const KeepDiskSync keep_disk_sync;
  int writes = 0;
  {
    LedgerFolder f;
    two_vouchers(f);
    const int status = wait_for(start_terminal(f.path(), "die-any-0"));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream(f.path() + "/writes") >> writes;
  }
  ASSERT_GT(writes, 5);
  for (int at = 1; at <= writes; ++at) {
    SCOPED_TRACE("escritura " + std::to_string(at) + " de " + std::to_string(writes));
    LedgerFolder f;
    two_vouchers(f);
    const int status = wait_for(start_terminal(f.path(), "die-any-" + std::to_string(at)));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    {
      dbf::WorkAreas& w = dbf::workareas();
      w.select(0);
      dbf::WorkArea& b = w.open("EMP/ZQDAACON.01", "OTRA", {true});
      accounting::add_to_balances(b, {{f.balance_record("1.1.10.05"), 700, 0, xb::ymd_to_day(2026, 1, 20)}});
      w.close_all();
    }
    f.post();
    const std::string told = joined(f.messages());
    EXPECT_EQ(told.find("cambi"), std::string::npos) << told;
    EXPECT_FALSE(std::filesystem::exists("EMP/ZQPDTCON.PST"));
    EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 0u);
    EXPECT_EQ(f.live_records("EMP/ZQTRACON.01"), 6u);
    EXPECT_EQ(f.debits("1.1.10.05"), 10500 + 700);
    EXPECT_EQ(f.credits("1.1.10.05"), 8000);
    EXPECT_EQ(f.debits("1."), 10500);
    EXPECT_EQ(f.credits("4."), 3000);
    EXPECT_EQ(f.debits("5."), 500);
  }
}

// A January run killed half way is finished in January's files by a run
// made once February is open: nothing of the batch reaches February's.
TEST(PostingTerminals, AnInterruptedBatchIsFinishedInItsOwnPeriod) {
  const KeepDiskSync keep_disk_sync;
  LedgerFolder f;
  two_vouchers(f);
  const int status = wait_for(start_terminal(f.path(), "die-2"));
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  ASSERT_TRUE(std::filesystem::exists("EMP/ZQPDTCON.PST"));
  xb::set_var("G_PERIODO", xb::Value::str("02"));
  f.post();
  xb::set_var("G_PERIODO", xb::Value::str("01"));
  const std::string told = joined(f.messages());
  EXPECT_NE(told.find("había dejado 2 asientos del período 01 a medio archivar"), std::string::npos) << told;
  EXPECT_EQ(told.find("Archivo sin registros"), std::string::npos) << told;
  EXPECT_FALSE(std::filesystem::exists("EMP/ZQPDTCON.PST"));
  EXPECT_FALSE(std::filesystem::exists("EMP/ZQTRACON.02"));
  EXPECT_FALSE(std::filesystem::exists("EMP/ZQDAACON.02"));
  EXPECT_EQ(f.live_records("EMP/ZQTRACON.01"), 6u);
  EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 0u);
  EXPECT_EQ(f.debits("1."), 10500);
  const auto faults = ledgertest::check_ledger("EMP/", {});
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

}  // namespace
