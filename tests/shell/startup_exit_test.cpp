// The exit procedure FINAL$: it removes the company's migration guard, has
// the terminal registry sign the terminal off (GNEXIT, by name) and closes
// every table, however the start went.
#include <gtest/gtest.h>

#include <filesystem>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "shell/startup.h"
#include "shell/support.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

TEST(StartupExit, FinalRemovesTheGuardSignsOffAndClosesEveryTable) {
  shell_test::ProgramFolder folder;
  xb::release_all_publics();
  static int sign_offs = 0;
  xb::register_function("GNEXIT", [](xb::Args&) {
    ++sign_offs;
    return Value();
  });
  const int before = sign_offs;
  std::filesystem::create_directories(folder.path() / "PRUEBA");
  folder.write("PRUEBA/aSemaf1.cnt", "ORI: X ; DES: Y ; TERMINAL: 12345678.ABC\\");
  dbf::Table::create("PRUEBA/zqUsers.dbf", {{"TERMINAL", 'C', 12, 0}, {"ACTIVO", 'C', 1, 0}});
  dbf::workareas().open("PRUEBA/zqUsers.dbf", "ABIERTA", {true, true, false});
  xb::declare_public("G_CAMINO", Value::str("PRUEBA\\"), true);
  shell::FINAL_();
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "PRUEBA/aSemaf1.cnt"));
  EXPECT_EQ(sign_offs, before + 1);
  EXPECT_TRUE(dbf::workareas().used_areas().empty());
}

}  // namespace
