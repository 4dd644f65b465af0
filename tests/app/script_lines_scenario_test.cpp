// Script lines in the real program: a routine on the left of an operator
// runs before the right side reads what it set, and a routine given a
// variable by reference changes it for the lines after.
#include <gtest/gtest.h>

#include <string>

#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

using app_test::kLoginAndLeave;

TEST(ScriptLinesScenario, LeftOperandsRunFirstAndReferencesReachTheScriptsVariables) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // The prompt's only field ends it from its validation through FINDLGLEER,
  // which sets the script's flag passed by reference.
  folder.append_to_startup(
      "MEMOWRIT(\"nivel.txt\", STR(ZQNIVEL(\"1.1.\")) + STR(XNIVEL))\r\n"
      "nVeces := 1\r\n"
      "EVAL({|n| n := n * 10}, @nVeces)\r\n"
      "PRIVATE LLEIDO := .F., CDATO := SPACE(5)\r\n"
      "LEER_DATOS({{\"Dato:\", \"CDATO;FINDLGLEER(@LLEIDO, BUSCAOBJ())\"}}, \"Referencias\")\r\n"
      "MEMOWRIT(\"referencias.txt\", STR(nVeces, 3) + IIF(LLEIDO, \" leido \", \" sin leer \") + CDATO)\r\n");
  const std::string scenario = u8(
      "window LEER_DATOS\n"
      "  set 101 \"abc\"\n"
      "  keys \"{Enter}\"\n" + kLoginAndLeave);
  const auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::memowrit_text(folder, "nivel.txt"), "         2         2");
  EXPECT_EQ(app_test::memowrit_text(folder, "referencias.txt"), " 10 leido abc  ");
}

}  // namespace
