// Shared set-up of the table access layer's tests: a scratch folder, no
// area open, a short retry period, the failure flag clear, the other
// terminal holding nothing; and small helpers to make tables.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbf/dbf_test_util.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/keyboard.h"
#include "kit/window_view.h"
#include "other_terminal.h"
#include "runner/net.h"
#include "xbase/keyboard.h"
#include "xbase/settings.h"

namespace datatest {

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbf::workareas().close_all();
    xb::settings() = xb::Settings();
    // No quiet tries before an alert: no test here times the wait, and the
    // one about cutting it short sets its own.
    runner::WAITRED(0);
    runner::set_neter(false);
    xb::clear_typeahead();
    kit::clear_keys();
  }
  void TearDown() override {
    dbf::workareas().close_all();
    other().close_all();
    xb::clear_typeahead();
  }
  static OtherTerminal& other() { return OtherTerminal::get(); }

  void make(const std::string& name, const std::vector<dbf::FieldDesc>& fields) {
    dbf::Table::create(dir.file(name), fields);
  }
  dbf::WorkArea& open_shared(const std::string& name, const std::string& alias = {}) {
    dbf::OpenOptions opt;
    opt.new_area = true;
    return dbf::workareas().open(dir.file(name), alias, opt);
  }

  dbftest::TempDir dir;
};

// The captions of a window's buttons.
inline std::vector<std::string> buttons_of(const kit::WindowView& w) {
  std::vector<std::string> out;
  for (const auto& c : w.controls())
    if (c.kind == "button") out.push_back(c.text);
  return out;
}

}  // namespace datatest
