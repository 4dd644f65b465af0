// Adding an account is all or nothing after a kill: the add of 51 in the
// chart is killed at each of its writes in turn (this program started with
// "--add-account", main.cpp); the next opener of the chart, or the next add
// itself, settles what it left. Then the chart and the balance files are
// parallel, every balance record has its account, the books check clean,
// and the same add goes through (or was already finished, whole).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "accounting/account_add_record.h"
#include "accounting/chart_add.h"
#include "accounting/chart_of_accounts.h"
#include "accounting/ledger_checker.h"
#include "accounting/ledger_folder.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "keep_disk_sync.h"
#include "xbase/std_strings.h"

extern char** environ;

namespace {

using ledgertest::LedgerFolder;

std::string joined(const std::vector<std::string>& v) {
  std::string t;
  for (const auto& s : v) t += s + "\n";
  return t;
}

int run_add(const std::string& folder, int kill_at) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string flag = "--add-account", dir = folder, k = std::to_string(kill_at);
  char* argv[] = {self.data(), flag.data(), dir.data(), k.data(), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// A live record's text fields, trimmed, and numbers, by field name.
using Row = std::map<std::string, std::string>;

std::vector<std::pair<uint32_t, Row>> live_rows(const std::string& file) {
  std::vector<std::pair<uint32_t, Row>> rows;
  auto t = dbf::Table::open(file, true, true);
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    std::string image;
    if (!t->read_record(r, image) || image[0] == '*') continue;
    Row row;
    for (const auto& f : t->fields()) {
      const xb::Value v = dbf::decode_field(f, image.data(), nullptr);
      row[f.name] = v.is_num() ? std::to_string(std::llround(v.n())) : xb::rtrim_text(v.s());
    }
    rows.emplace_back(r, row);
  }
  return rows;
}

uint32_t record_count(const std::string& file) { return dbf::Table::open(file, true, true)->record_count(); }

// What must hold whether the add was undone or finished: every balance
// record (in 00 and 01 alike) belongs to one live accounting card, and
// every such card points at a balance record and a name of its own code.
std::string chart_faults() {
  std::string faults;
  for (const auto& f : ledgertest::check_ledger("EMP/", {})) faults += f + "\n";
  std::map<uint32_t, std::string> owner;
  const auto names = live_rows("EMP/ZQNOM.DBF");
  for (const auto& [r, card] : live_rows("EMP/ZQMAE.DBF")) {
    if (card.at("APLICA") != "") continue;
    const uint32_t b = static_cast<uint32_t>(std::stoul(card.at("APU_DAA")));
    if (owner.count(b)) faults += "el registro de saldos " + std::to_string(b) + " tiene dos cuentas\n";
    owner[b] = card.at("CODIGO");
    if (card.at("CODIGO") == "11") continue;  // written by the fixture, without a name
    bool named = false;
    for (const auto& [n, name] : names)
      named = named || (std::to_string(n) == card.at("APU_NOM") && name.at("CODIGO") == card.at("CODIGO"));
    if (!named) faults += "la cuenta " + card.at("CODIGO") + " no tiene su nombre\n";
  }
  for (const char* file : {"EMP/ZQDAACON.00", "EMP/ZQDAACON.01"}) {
    const uint32_t n = record_count(file);
    for (uint32_t r = 1; r <= n; ++r)
      if (!owner.count(r)) faults += std::string(file) + ": el registro " + std::to_string(r) + " no tiene cuenta\n";
    for (const auto& [r, id] : live_rows(file))
      if (owner.count(r) && id.at("ID") != owner[r])
        faults += std::string(file) + ": el registro " + std::to_string(r) + " es de " + id.at("ID") + "\n";
  }
  for (const auto& [b, code] : owner)
    if (b < 1 || b > record_count("EMP/ZQDAACON.01")) faults += "la cuenta " + code + " no tiene saldos\n";
  // A name is its card's or none: no name is left behind by an add undone.
  for (const auto& [r, name] : names) {
    bool owned = false;
    for (const auto& [c, card] : live_rows("EMP/ZQMAE.DBF"))
      owned = owned || (card.at("APU_NOM") == std::to_string(r) && card.at("CODIGO") == name.at("CODIGO"));
    if (!owned) faults += "el nombre " + std::to_string(r) + " (" + name.at("CODIGO") + ") no tiene cuenta\n";
  }
  return faults;
}

bool account_51_in() {
  for (const auto& [r, card] : live_rows("EMP/ZQMAE.DBF"))
    if (card.at("CODIGO") == "51") return true;
  return false;
}

// How the chart's option settles before its browse: the chart and names
// open, the record beside the chart settled and told.
void open_the_chart() {
  ASSERT_TRUE(ledgertest::open_chart());
  dbf::WorkAreas& w = dbf::workareas();
  EXPECT_TRUE(accounting::tell_account_settled(
      accounting::settle_account_add(*w.area(w.find_alias("MAESTRO")), *w.area(w.find_alias("NOMBRE")), "DAACON")));
  w.close_all();
}

TEST(AccountAddKilled, AtAnyWriteTheNextOpenerLeavesTheChartWholeAndTheAddGoesThrough) {
  const KeepDiskSync keep_disk_sync;
  int writes = 0;
  {
    LedgerFolder f;
    f.add_account("11");
    ledgertest::prepare_chart(f);
    ASSERT_EQ(run_add(f.path(), 0), 0);
    std::ifstream(f.path() + "/writes") >> writes;
    EXPECT_EQ(chart_faults(), "");
    EXPECT_TRUE(account_51_in());
  }
  ASSERT_GT(writes, 5);
  int with_record = 0, finished = 0;
  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("muerte en la escritura " + std::to_string(k) + " de " + std::to_string(writes));
    LedgerFolder f;
    f.add_account("11");
    ledgertest::prepare_chart(f);
    const int status = run_add(f.path(), k);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const bool left = std::filesystem::exists("EMP/ZQMAE.INC");
    with_record += left;
    // Finished: the account is in, whole, and nothing is left to add.
    const bool was_in = account_51_in();
    finished += was_in && left;
    // The next opener: the chart's option, or (every other kill) the add
    // itself, which settles before it writes.
    const bool by_add = k % 2 == 1 && left && !was_in;
    if (!by_add) {
      open_the_chart();
      EXPECT_EQ(chart_faults(), "");
      EXPECT_FALSE(std::filesystem::exists("EMP/ZQMAE.INC"));
      if (left) {
        ASSERT_EQ(f.messages().size(), 1u) << joined(f.messages());
        EXPECT_NE(f.messages()[0].find("La cuenta 51 había quedado a medio incluir"), std::string::npos);
      }
    }
    if (!was_in) {
      ASSERT_TRUE(ledgertest::open_chart());
      std::vector<std::string> told;
      {
        kit::ScriptedUser user;
        user.on("FICHACON").set(11, "51").set(13, "GASTOS GENERALES").press("&Aceptar");
        if (by_add)
          user.on("MSGALERT").call([&told](kit::WindowView& v) { told.push_back(v.describe()); }).press("&Aceptar");
        accounting::ZQINCCON();
        EXPECT_TRUE(user.done()) << user.report();
      }
      dbf::workareas().close_all();
      if (by_add) {
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("La cuenta 51 había quedado a medio incluir"), std::string::npos) << told[0];
      }
    }
    EXPECT_EQ(chart_faults(), "");
    EXPECT_TRUE(account_51_in());
    EXPECT_EQ(record_count("EMP/ZQDAACON.00"), 2u);
    EXPECT_FALSE(std::filesystem::exists("EMP/ZQMAE.INC"));
  }
  EXPECT_GT(with_record, finished) << "no kill left an add to undo";
  EXPECT_GT(finished, 0) << "no kill left an add to finish";
}

}  // namespace
