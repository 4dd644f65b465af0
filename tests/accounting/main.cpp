// The ledger's tests run on Qt's offscreen platform with the routines
// registered as the program registers them; the installation hooks'
// scripts are the tests' own, so that each test decides what the hooks do
// (hooks.h).
//
// Started as `test_accounting --post FOLDER MODE`, the program is instead a
// second terminal posting in the company folder FOLDER/EMP:
// - MODE "hold": the hook "ZQintec" creates FOLDER/ready and waits for
//   FOLDER/go, so the run holds the pending journal meanwhile;
// - MODE "die-N": the process kills itself at the N-th "ZQintei" hook,
//   leaving a voucher half posted;
// - MODE "die-after-batch": the process kills itself at its first file
//   write after the record of its first batch is gone;
// - MODE "die-write-N-NAME": the process kills itself at its N-th write to
//   the file whose name ends in NAME (upper case);
// - MODE "die-any-N": the process kills itself at its N-th file write of
//   any file; with N 0 it posts and writes how many writes it made to
//   FOLDER/writes.
// As `test_accounting --add-account FOLDER N` it adds the account 51 in the
// chart of FOLDER/EMP instead (chart_add.h), killed at its N-th file write;
// with N 0 it writes how many writes the add made to FOLDER/writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "accounting/accounting.h"
#include "accounting/chart_add.h"
#include "accounting/hooks.h"
#include "accounting/ledger_folder.h"
#include "dbf/os_file.h"
#include "dbf/workareas.h"
#include "program_layers.h"
#include "xbase/functions.h"
#include "engine_faults.h"
#include "told_failures.h"


namespace {

int post_as_second_terminal(const std::string& folder, const std::string& mode) {
  ledgertest::LedgerFolder::enter(folder);
  ledgertest::write_hook_scripts();
  int hooks = 0;
  const int die_at = mode.rfind("die-", 0) == 0 ? std::atoi(mode.c_str() + 4) : 0;
  ledgertest::set_script_hook([&](const std::string& name) {
    if (mode == "hold" && name == "ZQintec") {
      std::FILE* f = std::fopen((folder + "/ready").c_str(), "w");
      if (f) std::fclose(f);
      while (::access((folder + "/go").c_str(), F_OK) != 0) ::usleep(1000);
    }
    if (name == "ZQintei" && ++hooks == die_at) ::raise(SIGKILL);
  });
  bool had_intent = false;
  if (mode == "die-after-batch")
    engine_faults().write_fault = [&had_intent](const std::string&, uint64_t, size_t) {
      if (std::filesystem::exists("EMP/ZQPDTCON.PST"))
        had_intent = true;
      else if (had_intent)
        ::raise(SIGKILL);
      return 0;
    };
  int writes = 0;
  if (mode.rfind("die-write-", 0) == 0) {
    const size_t dash = mode.find('-', 10);
    const int at = std::atoi(mode.c_str() + 10);
    const std::string name = mode.substr(dash + 1);
    engine_faults().write_fault = [&writes, at, name](const std::string& path, uint64_t, size_t) {
      std::string p = path;
      for (char& c : p) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (p.size() >= name.size() && p.compare(p.size() - name.size(), name.size(), name) == 0 && ++writes == at)
        ::raise(SIGKILL);
      return 0;
    };
  }
  if (mode.rfind("die-any-", 0) == 0) {
    const int at = std::atoi(mode.c_str() + 8);
    engine_faults().write_fault = [&writes, at](const std::string&, uint64_t, size_t) {
      if (++writes == at) ::raise(SIGKILL);
      return 0;
    };
  }
  ledgertest::LedgerFolder::post_here(1, {}, "CON");
  engine_faults().write_fault = nullptr;
  if (mode == "die-any-0") std::ofstream(folder + "/writes") << writes;
  return 0;
}

int add_account_killed(const std::string& folder, int kill_at) {
  ledgertest::LedgerFolder::enter(folder);
  int writes = 0;
  engine_faults().write_fault = [&writes, kill_at](const std::string&, uint64_t, size_t) {
    if (++writes == kill_at) ::raise(SIGKILL);
    return 0;
  };
  std::vector<std::string> told;
  ToldFailures failures;
  ledgertest::add_in_chart("51", "GASTOS GENERALES", told);
  engine_faults().write_fault = nullptr;
  dbf::workareas().close_all();
  if (kill_at == 0) std::ofstream(folder + "/writes") << writes;
  return told.empty() && failures.texts.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  testsupport::start_program_layers();
  accounting::init_accounting();
  if (argc == 4 && std::strcmp(argv[1], "--post") == 0) return post_as_second_terminal(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--add-account") == 0) return add_account_killed(argv[2], std::atoi(argv[3]));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
