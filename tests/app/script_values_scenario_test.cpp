// Values a script computes in the real program: amounts written into
// numeric fields round as ROUND does, a document number counts down, and
// LIKE over a field that is not text is simply no match.
#include <gtest/gtest.h>

#include <string>

#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;

using app_test::kLoginAndLeave;

TEST(ScriptValuesScenario, FieldWritesRoundAsRoundNumbersCountDownAndLikeOfANumberIsNoMatch) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.append_to_startup(
      "DBCREATE(\"precios\", {{\"PRECIO\", \"N\", 10, 2}, {\"COSTO\", \"N\", 12, 4}, {\"UNIDADES\", \"N\", 5, 0}})\r\n"
      "DBUSEAREA(.T., NIL, \"precios\", \"PRE\", .F.)\r\n"
      "PRE->(DBAPPEND())\r\n"
      "PRE->(FIELDPUT(1, 2.675))\r\n"
      "PRE->COSTO := -1.00005\r\n"
      "PRE->UNIDADES := 2.5\r\n"
      "MEMOWRIT(\"valores.txt\", STR(PRE->PRECIO, 10, 2) + \"|\" + STR(PRE->COSTO, 12, 4) + \"|\" + "
      "STR(PRE->UNIDADES, 5, 0) + \"|\" + TRANSFORM(1.005, \"999.99\") + \"|\" + SIG_DOC(\"00000010\", -1) + "
      "\"|\" + IIF(LIKE(1, \"1\"), \"S\", \"N\"))\r\n"
      "PRE->(DBCLOSEAREA())\r\n");
  auto r = app_test::run_zq(folder, {app_test::u8(kLoginAndLeave), {app_test::kTerminalArg}});
  const std::string s = app_test::read_file(folder.file("valores.txt"));
  const std::string out = s.substr(0, s.find('\x1A'));
  ASSERT_EQ(r.status, 0) << r.err << r.transcript << out;
  EXPECT_EQ(out, "      2.68|     -1.0001|    3|  1.01|00000009|N");
}

}  // namespace
