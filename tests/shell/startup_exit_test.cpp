// The exit procedure: the terminal signs off from the company it entered
// (GNEXIT), and FINAL$ removes the company's migration guard and closes every
// table, however the start went.
#include <gtest/gtest.h>

#include <filesystem>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "shell/startup.h"
#include "shell/support.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

class StartupExit : public ::testing::Test {
 protected:
  void SetUp() override {
    xb::release_all_publics();
    std::filesystem::create_directories(folder_.path() / "PRUEBA");
    dbf::Table::create("PRUEBA/zqUsers.dbf", {{"TERMINAL", 'C', 12, 0}, {"ACTIVO", 'C', 1, 0}});
    dbf::WorkArea& a = dbf::workareas().open("PRUEBA/zqUsers.dbf", "SETUP", {true, false, false});
    for (const char* terminal : {"87654321.XYZ", "12345678.ABC"}) {
      a.append_blank();
      a.put(0, Value::str(terminal));
      a.put(1, Value::str("S"));
      a.commit();
    }
    dbf::workareas().close(a.number());
    xb::declare_public("G_CAMINO", Value::str("PRUEBA\\"), true);
    xb::declare_public("USER", Value::str("12345678.ABC\\"), true);
    xb::declare_public("LSELEEMPRE", Value::logical(true), true);
    xb::declare_public("LERRORINIC", Value::logical(false), true);
  }
  void TearDown() override { dbf::workareas().close_all(); }

  // ACTIVO of each row, in file order.
  std::string activo() {
    dbf::WorkArea& a = dbf::workareas().open("PRUEBA/zqUsers.dbf", "CHECK", {true, true, true});
    std::string out;
    for (a.go_top(); !a.eof(); a.skip(1)) out += a.get(1).s();
    dbf::workareas().close(a.number());
    return out;
  }

  shell_test::ProgramFolder folder_;
};

TEST_F(StartupExit, SignsOffOnlyThisTerminalOfTheEnteredCompany) {
  shell::GNEXIT();
  EXPECT_EQ(activo(), "SN");
  EXPECT_EQ(dbf::workareas().find_alias("usr"), 0) << "the registry is closed again";
}

TEST_F(StartupExit, LeavesTheRegistryAloneWhenThereIsNothingToSignOff) {
  struct Case {
    const char* what;
    const char* name;
    Value value;
  };
  const Case cases[] = {
      {"no company entered", "LSELEEMPRE", Value::logical(false)},
      {"the start failed", "LERRORINIC", Value::logical(true)},
      {"a terminal without folder", "USER", Value::str("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    xb::set_var(c.name, c.value);
    shell::GNEXIT();
    EXPECT_EQ(activo(), "SS");
  }
}

TEST_F(StartupExit, FinalRemovesTheGuardAndClosesEveryTable) {
  folder_.write("PRUEBA/aSemaf1.cnt", "ORI: X ; DES: Y ; TERMINAL: 12345678.ABC\\");
  dbf::workareas().open("PRUEBA/zqUsers.dbf", "ABIERTA", {true, true, false});
  shell::FINAL_();
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "PRUEBA/aSemaf1.cnt"));
  EXPECT_TRUE(dbf::workareas().used_areas().empty());
  EXPECT_EQ(activo(), "SN");
}

}  // namespace
