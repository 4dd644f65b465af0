// The voucher save is all or nothing: killed at any of its writes, new,
// changed or deleted, the next holder of the pending journal finds wholly the old
// voucher or wholly the new one, the counter moved only with a voucher that
// was saved, and posting then balances the books. The killed save is this
// program started with "--save-killed" (main.cpp).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "accounting/ledger_checker.h"
#include "accounting/voucher_buffer.h"
#include "accounting/voucher_save.h"
#include "accounting_entry/entry_folder.h"
#include "counters/doc_counters.h"
#include "dbf/workareas.h"
#include "keep_disk_sync.h"
#include "xbase/std_strings.h"

extern char** environ;

namespace {

using ledgertest::LedgerFolder;
using Rows = std::vector<std::string>;

// The live lines of a table as "KEY CODE AMOUNT", sorted.
Rows rows_of(const std::string& file) {
  if (!std::filesystem::exists(file)) return {};  // a journal no run has made yet
  dbf::WorkAreas& w = dbf::workareas();
  const int previous = w.selected();
  w.select(0);
  dbf::WorkArea& t = w.open(file, "LOOK", {true, true, true});
  Rows rows;
  auto text = [&](const char* f) { return xb::rtrim_text(t.get(t.field_index(f)).s()); };
  for (t.go_top(); !t.eof(); t.skip(1)) {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", t.get(t.field_index("MONTO")).n());
    rows.push_back(text("TIPO_COMP") + text("COMPROBA") + " " + text("CODIGO") + " " + amount);
  }
  w.close(t.number());
  w.select(previous);
  std::sort(rows.begin(), rows.end());
  return rows;
}

int run_save(const std::string& folder, int kill_at, const std::string& how) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string flag = "--save-killed", k = std::to_string(kill_at), h = how, dir = folder;
  char* argv[] = {self.data(), flag.data(), dir.data(), k.data(), h.data(), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

void company(LedgerFolder& f, bool with_pending) {
  for (const char* c : {"1.1.05.05", "1.1.10.05", "4.1.35.05"}) f.add_account_with_groups(c);
  entrytest::add_counters();
  if (with_pending) entrytest::add_pending_voucher(f);
}

// Who holds the pending journal next: the journal entry opening it, a
// posting run, or another save.
enum class Next { Entry, Posting, Save };

void open_as_next(Next next) {
  if (next == Next::Posting) return;  // the run below is the next holder
  entrytest::open_entry();
  dbf::WorkArea& p = *dbf::workareas().area(dbf::workareas().find_alias(accounting::kPendingAlias));
  if (next == Next::Entry) {
    EXPECT_TRUE(accounting::settle_save_on_open(p));
  } else {
    entrytest::type_voucher("NT", {{"1.1.05.05", "00012", 7}, {"1.1.10.05", "00012", -7}});
    accounting::VoucherState st;
    EXPECT_TRUE(accounting::GRABAASIENTO(st));
  }
  entrytest::close_entry();
}

TEST(VoucherSave, KilledAtAnyWriteTheVoucherIsWhollyOldOrWhollyNew) {
  const KeepDiskSync keep_disk_sync;
  const Rows old_change = {"NT00000009 1.1.05.05 100.00", "NT00000009 4.1.35.05 -100.00"};
  Rows new_change = old_change;
  new_change.insert(new_change.end(), {"NT00000009 1.1.10.05 25.00", "NT00000009 4.1.35.05 -25.00"});
  std::sort(new_change.begin(), new_change.end());
  struct Case {
    const char* how;
    Rows before, after;
  } cases[] = {
      {"new", {}, {"NT00000001 1.1.05.05 1000.00", "NT00000001 4.1.35.05 -1000.00"}},
      {"change", old_change, new_change},
      {"delete", old_change, {}},
  };
  for (const auto& c : cases) {
    int writes = 0;
    {
      LedgerFolder f;
      company(f, c.before.size() > 0);
      ASSERT_EQ(run_save(f.path(), 0, c.how), 0) << c.how;
      std::ifstream(f.path() + "/writes") >> writes;
      EXPECT_EQ(rows_of("EMP/ZQPDTCON.DBF"), c.after) << c.how << ": the save undisturbed";
    }
    ASSERT_GT(writes, 3) << c.how;
    int old_seen = 0, new_seen = 0;
    for (int k = 1; k <= writes; ++k) {
      SCOPED_TRACE(std::string(c.how) + ", muerte en la escritura " + std::to_string(k) + " de " +
                   std::to_string(writes));
      LedgerFolder f;
      company(f, c.before.size() > 0);
      const int status = run_save(f.path(), k, c.how);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      const Next next = static_cast<Next>(k % 3);
      open_as_next(next);
      if (next != Next::Posting) {
        // What the pending journal may hold: the old voucher or the new one,
        // and the other save's voucher, numbered after a new one saved.
        auto with_other = [&](Rows r, bool saved) {
          if (next == Next::Save) {
            const std::string other = saved && std::string(c.how) == "new" ? "NT00000002" : "NT00000001";
            r.insert(r.end(), {other + " 1.1.05.05 7.00", other + " 1.1.10.05 -7.00"});
            std::sort(r.begin(), r.end());
          }
          return r;
        };
        const Rows as_old = with_other(c.before, false), as_new = with_other(c.after, true);
        const Rows pending = rows_of("EMP/ZQPDTCON.DBF");
        EXPECT_TRUE(pending == as_old || pending == as_new) << ::testing::PrintToString(pending);
        const bool is_new = pending == as_new;
        (is_new ? new_seen : old_seen)++;
        // The counter moved once for each voucher saved with a number.
        const int numbered = (is_new && std::string(c.how) == "new") + (next == Next::Save);
        EXPECT_EQ(common::INICIDOC(20), "0000000" + std::to_string(1 + numbered));
      }
      f.post();
      EXPECT_EQ(rows_of("EMP/ZQPDTCON.DBF"), Rows{}) << "every voucher balances and posts";
      const Rows journal = rows_of("EMP/ZQTRACON.01");
      if (next == Next::Posting) {
        EXPECT_TRUE(journal == c.before || journal == c.after) << ::testing::PrintToString(journal);
        (journal == c.after ? new_seen : old_seen)++;
      }
      const auto faults = ledgertest::check_ledger("EMP/", {});
      EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
      EXPECT_FALSE(std::filesystem::exists("EMP/ZQPDTCON.SAV"));
    }
    // The table reaches both sides of the save.
    EXPECT_GT(old_seen, 0) << c.how;
    EXPECT_GT(new_seen, 0) << c.how;
  }
}

int run_power_cut(const std::string& folder, const std::string& how) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string flag = "--save-power", h = how, dir = folder;
  char* argv[] = {self.data(), flag.data(), dir.data(), h.data(), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// The power goes as soon as a new voucher is told saved, losing every write
// to the counters and the pending journal that no sync covered; the sync of
// the counter may fail first, as a failing disk's does. The number the
// voucher holds is never given again: the next voucher takes the one after.
TEST(VoucherSave, ANumberToldSavedSurvivesAPowerCut) {
  const KeepDiskSync keep_disk_sync;
  for (const char* how : {"plain", "counter-sync-fails"}) {
    SCOPED_TRACE(how);
    LedgerFolder f;
    company(f, false);
    const int status = run_power_cut(f.path(), how);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    std::string told;
    std::ifstream(f.path() + "/told") >> told;
    ASSERT_EQ(told, "1") << "the save went through, its failed sync told";
    entrytest::open_entry();
    entrytest::type_voucher("NT", {{"1.1.05.05", "00012", 7}, {"1.1.10.05", "00012", -7}});
    accounting::VoucherState st;
    EXPECT_TRUE(accounting::GRABAASIENTO(st));
    entrytest::close_entry();
    EXPECT_EQ(rows_of("EMP/ZQPDTCON.DBF"), (Rows{"NT00000001 1.1.05.05 1000.00", "NT00000001 4.1.35.05 -1000.00",
                                               "NT00000002 1.1.05.05 7.00", "NT00000002 1.1.10.05 -7.00"}));
    EXPECT_EQ(common::INICIDOC(20), "00000003");
    f.post();
    EXPECT_EQ(rows_of("EMP/ZQPDTCON.DBF"), Rows{}) << "both vouchers post";
    const auto faults = ledgertest::check_ledger("EMP/", {});
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  }
}

}  // namespace
