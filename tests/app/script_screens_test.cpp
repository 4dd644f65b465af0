// The screen routines a script reaches by name, in the real program: a
// start-up script builds its own pop-up menu, shows it and learns the
// user's choice.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

TEST(ScriptScreens, AStartUpScriptShowsItsOwnMenuAndRunsTheChosenItem) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "the start-up script needs the script runner (EJECUTAR)";
  ProgramCopy folder;
  // The script's lines end as the installed file's do.
  std::string script = app_test::read_file(folder.file("ZQINICI.ZQ"));
  script += u8(
      "PUBLIC cMenuElegido := \"\"\r\n"
      "PUBLIC oMnuPrueba := MENUBEGIN(.T.)\r\n"
      "MENUADDITEM(\"&Ver saldos\", \"Saldos del período\", , , {|o| cMenuElegido := o:cPrompt})\r\n"
      "MENUADDITEM(\"\")\r\n"
      "MENUADDITEM(\"&Cerrar período\", , , .F., {|| cMenuElegido := \"no\"})\r\n"
      "MENUEND()\r\n"
      "oMnuPrueba:Activate(100, 100)\r\n"
      "PUBLIC nNivelMenu := oMnuPrueba:nLevel\r\n");
  folder.write("ZQINICI.ZQ", script);
  app_test::RunOptions o;
  o.scenario = u8("window MENU\n  see \"Ver saldos\"\n  check-layout\n  menu \"Ver saldos\"\n");
  o.stop_after_dump = true;
  const auto r = app_test::run_zq(folder, o);
  EXPECT_EQ(app_test::dump_line(r.dump, "CMENUELEGIDO"), "CMENUELEGIDO C \"&Ver saldos\"") << r.transcript << r.err;
  EXPECT_NE(app_test::dump_line(r.dump, "NNIVELMENU"), "") << r.dump.substr(0, 400);
  EXPECT_NE(r.transcript.find("\"MENU\""), std::string::npos) << r.transcript;
  // The program offers the rest of the screen routines to scripts too.
  const std::vector<std::string> routines = app_test::dump_routines(r.dump);
  for (const char* name : {"MENUBEGIN", "MENUADDITEM", "MENUEND", "LASTMENU", "LASTITEMPOS", "TMENU", "TRACKPOPUP",
                           "MENUDRAWITEM", "PAINTDEGRADE", "DRAWALPHA", "LINEA", "CAJARECT", "CAJAROUND",
                           "PICTLISTB", "TVMETER", "TRSAY"})
    EXPECT_NE(std::find(routines.begin(), routines.end(), name), routines.end()) << name;
}

}  // namespace
