// A terminal with its point-of-sale devices on pseudo-terminals: the
// program folder copied (its port scripts included), the port map naming
// the devices, the device parameters set as "Configuración del Sistema"
// would, and a ticket stand-in (FakeEntry) in place of the dialog.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/company_folder.h"
#include "pos/code_entry.h"
#include "pos/scanner_control.h"
#include "pty_device.h"
#include "runner/tpublic.h"
#include "xbase/memvars.h"

namespace postest {

// The dialog's side as the scanner and the scale see it.
struct FakeEntry : pos::CodeEntry {
  bool code_focus = true;
  bool quantity_focus = false;
  std::set<std::string> items;
  std::vector<std::string> codes_put;
  std::vector<bool> to_quantity_calls;  // take_default of each call
  int parks = 0;
  std::vector<double> quantities;

  bool code_focused() const override { return code_focus; }
  bool put_code(const std::string& code) override {
    codes_put.push_back(code);
    return items.count(code) > 0;
  }
  void to_quantity(bool take_default) override {
    to_quantity_calls.push_back(take_default);
    code_focus = false;
    quantity_focus = true;
  }
  void park() override {
    ++parks;
    code_focus = false;
  }
  bool quantity_focused() const override { return quantity_focus; }
  void put_quantity(double weight) override { quantities.push_back(weight); }
};

class DevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scanner.path().empty()) << "no pseudo-terminal on this machine";
    ASSERT_FALSE(scale.path().empty()) << "no pseudo-terminal on this machine";
    xb::declare_public("G_CAMINO", xb::Value::str("PRUEBA\\"), true);
    xb::declare_public("USER", xb::Value::str("T1\\"), true);
    xb::declare_public("MEN1", xb::Value::str("Seleccione su opción"), true);
    auto oap = runner::create_public_container("OAP99");
    for (const char* m : {"nHandlS", "nHandlB", "nComCount", "nCantiBlz"}) oap->add(m, xb::Value::num(0));
    oap->add("lVKF11", xb::Value::logical(false));
    std::ofstream(folder.file("Puertos.map")) << "COM1 = device " << scanner.path() << "\nCOM2 = device "
                                               << scale.path() << "\n";
    set("LPARMLIMLB", xb::Value::num(1));
    set("LPARMPTOLB", xb::Value::str("COM1"));
    set("LPARMLIMBZ", xb::Value::num(1));
    set("LPARMPTOBZ", xb::Value::str("COM2"));
    for (const char* d : {"LB", "BZ"}) {
      set(std::string("LPARMBPS") + d, xb::Value::num(9600));
      set(std::string("LPARMBDD") + d, xb::Value::num(7));
      set(std::string("LPARMPRD") + d, xb::Value::num(3));
      set(std::string("LPARMBDP") + d, xb::Value::num(1));
    }
    set("LPARMENQBZ", xb::Value::str("CHR(87)        "));
  }
  void TearDown() override { pos::release_scanner(); }

  static void set(const std::string& name, xb::Value v) { xb::declare_public(name, std::move(v), true); }

  companytest::ProgramFolder folder;
  testsupport::PtyDevice scanner;
  testsupport::PtyDevice scale;
  FakeEntry entry;
  pos::CodeEntryScope scope{&entry};
};

}  // namespace postest
