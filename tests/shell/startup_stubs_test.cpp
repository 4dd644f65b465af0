// The start-up's stand-ins for another platform's services: COMPILA has no
// compiler to start, so it cleans up, says so and answers .F.; names from
// scripts stay inside the program folder.
#include "shell/startup_stubs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell/support.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"

namespace {

using xb::Value;

TEST(StartupStubs, CompilaErasesTheStaleOutputAndReportsTheMissingCompiler) {
  xb::init_runtime();
  shell_test::ProgramFolder folder;
  shell_test::capture_messages();
  folder.write("FUENTES/INFORME.HRB", "old");
  xb::Args args{Value::str("informe.prg"), Value::str("FUENTES"), Value::str("")};
  EXPECT_FALSE(shell::COMPILA(args).l());
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "FUENTES/INFORME.HRB"));
  ASSERT_EQ(shell_test::shown().size(), 1u);
  EXPECT_EQ(shell_test::shown()[0].args[0].s(), "Error de compilación. Por favor verifique su código");
  EXPECT_EQ(shell_test::shown()[0].args[1].s(), "Atención.....");
}

TEST(StartupStubs, CompilaTouchesNothingOutsideTheProgramFolder) {
  xb::init_runtime();
  shell_test::ProgramFolder folder;
  shell_test::capture_messages();
  for (const auto& [source, dir] : {std::pair{"..\\x.prg", ""}, std::pair{"x.prg", "../fuera"}}) {
    xb::Args args{Value::str(source), Value::str(dir), Value()};
    EXPECT_FALSE(shell::COMPILA(args).l()) << source << " " << dir;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "fuera"));
  EXPECT_TRUE(shell_test::shown().empty());
}

}  // namespace
