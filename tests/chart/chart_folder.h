// A scratch copy of the program folder with PRUEBA entered in period 01
// (the last open one) and its core tables open, for the chart's tests.
//
// With hook_installation_scripts (the chart's own tests), the installation's
// scripts the chart runs are the tests' own, run by the program's runner:
// each hands its name to script_hook; without it (the scripts' tests) the
// installed scripts run. Message
// windows no ScriptedUser answers are closed and their texts kept in
// messages(), so a test states exactly what the user was told.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/company_folder.h"
#include "test_scripts.h"
#include "xbase/value.h"

namespace charttest {

extern std::function<void(const std::string& name)> script_hook;
extern bool hook_installation_scripts;

class ChartTest : public companytest::CompanyTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the core set and DAACON, MAESTRO current on the accounting cards,
  // as the chart's browse leaves them for its actions.
  void open_chart();
  void set_period(const std::string& period, const std::string& last_open);
  // Copies the balance file of period 01 (with its index) as that of `period`.
  void add_period_file(const std::string& period);

  // The accounting card of `code`: its APU_NOM and APU_DAA (0, 0 when
  // there is none), read straight from the files.
  struct Card {
    bool found = false;
    uint32_t name = 0, balance = 0;
    std::string kind;
    bool detail = false;
  };
  Card card(const std::string& code);
  std::string name_at(uint32_t record);
  uint32_t records_of(const std::string& file);
  std::string id_at(const std::string& file, uint32_t record);

  std::vector<std::string>& messages() { return messages_; }
  std::vector<std::string> scripts;  // the hooked scripts that ran

 private:
  std::vector<std::string> messages_;
  std::optional<testsupport::TestScripts> hooks_;
};

}  // namespace charttest
