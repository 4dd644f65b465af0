// Script lines in the real program: a routine on the left of an operator
// runs before the right side reads what it set, and a routine given a
// variable by reference changes it for the lines after.
#include <gtest/gtest.h>

#include <string>

#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

// What MEMOWRIT wrote, without its end-of-file mark.
std::string written(const ProgramCopy& folder, const char* file) {
  const std::string s = app_test::read_file(folder.file(file));
  return s.substr(0, s.find('\x1A'));
}

const std::string kLoginAndLeave = app_test::kCreateAdmin + app_test::kEnterPrueba +
                                   "window MAIN\n"
                                   "  press \"Cerrar la aplicación\"\n"
                                   "window ALERT\n"
                                   "  press \"Sí\"\n";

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
  EXPECT_EQ(written(folder, "nivel.txt"), "         2         2");
  EXPECT_EQ(written(folder, "referencias.txt"), " 10 leido abc  ");
}

}  // namespace
