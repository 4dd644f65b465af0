// The main window of the real program at 1024x768, as a user sees it after
// entering PRUEBA: the company and its period whole on the button bar and
// on the status bar, the period pop-up below its button, and the state the
// window leaves for scripts (its pieces as objects, the SET switches).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

// The lines of one window's block in a transcript.
std::vector<std::string> window_block(const std::string& transcript, const std::string& resource) {
  std::vector<std::string> lines;
  std::istringstream in(transcript);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("window ", 0) == 0) inside = line.find("\"" + resource + "\"") != std::string::npos;
    else if (inside) lines.push_back(line);
  }
  return lines;
}

TEST(MainWindowScenario, CompanyAndPeriodStayInSightAt1024) {
  ProgramCopy folder;
  const std::string pictures = (folder.path().parent_path() / (folder.path().filename().string() + ".")).string();
  const std::string main_png = pictures + "main.png";
  const std::string popup_png = pictures + "popup.png";
  const std::string scenario = u8(
      "window DLG_PRIMERUSUARIO\n  set 11 \"admin\"\n  set 13 \"secreto1\"\n  set 15 \"secreto1\"\n"
      "  press \"Crear\"\n"
      "window SelecEmpr\n  set 101 1\n  press \"Aceptar\"\n"
      "window MAIN\n"
      "  see \"EMPRESA DE PRUEBA\"\n"
      "  check-layout\n"
      "  png \"" + main_png + "\"\n"
      "  press \"Cambio de Período\"\n"
      "  png \"" + popup_png + "\"\n"
      "  keys \"{Esc}\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window ALERT\n  see \"¿Desea terminar su sesión?\"\n  press \"Sí\"\n");
  auto r = app_test::run_zq(folder, {scenario, {"0ABCDEFGH001"}});
  EXPECT_EQ(r.status, 0) << r.err;

  // The transcript holds what the screen showed: a text cut for want of
  // room would end in an ellipsis, a text pushed out of sight would be
  // missing.
  int company_lines = 0;
  for (const std::string& line : window_block(r.transcript, "MAIN")) {
    if (line.find("EMPRESA DE PRUEBA") == std::string::npos) continue;
    ++company_lines;
    EXPECT_NE(line.find("[01] ]"), std::string::npos) << line;
    EXPECT_EQ(line.find(u8("\x85")), std::string::npos) << line;
  }
  EXPECT_EQ(company_lines, 2) << "the button bar and the status bar both show the company\n" << r.transcript;
  for (const char* indicator : {"Mayús", "Num", "Ins"}) {
    const std::string want = u8(std::string("say \"") + indicator + "\"");
    bool found = false;
    for (const std::string& line : window_block(r.transcript, "MAIN")) found |= line.find(want) != std::string::npos;
    EXPECT_TRUE(found) << indicator << "\n" << r.transcript;
  }
  EXPECT_TRUE(std::filesystem::exists(main_png));
  EXPECT_TRUE(std::filesystem::exists(popup_png));

  // The state the main window leaves: its pieces are objects, and its own
  // date and input settings are in force.
  for (const char* want : {"OWIN O TMDIFRAME", "OMENUWIN O TMENU", "OBARWIN O TBAR", "OSAYBAR O TSAY",
                           "OBTNB1 O TBTNBMP", "OBTNB9 O TBTNBMP", "OFONTLBX O TFONT"}) {
    const std::string name = std::string(want).substr(0, std::string(want).find(' '));
    EXPECT_EQ(app_test::dump_line(r.dump, name), want);
  }
  for (const char* want : {"# SET EPOCH 1950\n", "# SET WRAP .T.\n", "# SET EXIT .T.\n", "# SET CONSOLE .F.\n",
                           "# SET CANCEL .F.\n", "# FOCUSCOLOR 16770790\n", "# MOUSEWHEEL USETHEWHEEL\n"})
    EXPECT_NE(r.dump.find(want), std::string::npos) << want;
  std::filesystem::remove(main_png);
  std::filesystem::remove(popup_png);
}

TEST(MainWindowScenario, TheStartSetsTheInputDefaults) {
  ProgramCopy folder;
  auto r = app_test::run_zq(folder, {"", {}, true});
  const char* const lines[] = {
      "# SET EXCLUSIVE .F.", "# SET DELETED .T.", "# SET PRINTER .F.", "# SET CONSOLE .F.",
      "# SET BELL .F.",      "# SET SCOREBOARD .T.", "# SET WRAP .T.", "# SET EXIT .T.",
      "# SET INSERT .F.",    "# SET ESCAPE .T.",  "# SET CANCEL .F.", "# SET EPOCH 1980",
      "# SET DATEFORMAT \"dd-mm-yyyy\"", "# CENTURY .T.", "# FOCUSCOLOR 16770790", "# MOUSEWHEEL USETHEWHEEL",
  };
  for (const char* want : lines) EXPECT_NE(r.dump.find(std::string(want) + "\n"), std::string::npos) << want;
  EXPECT_EQ(app_test::dump_line(r.dump, "OFONTLBX"), "OFONTLBX O TFONT");
}


// The bar's calculator button runs the program's own calculator: the
// press waits in its keypad, which takes the keys typed after it until
// Esc (a missing routine would have said so in a message instead), and
// the window goes on afterwards.
TEST(MainWindowScenario, TheCalculatorButtonRunsTheCalculator) {
  ProgramCopy folder;
  const std::string scenario = u8(
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window MAIN\n"
      "  press \"Calculadora\"\n"
      "  keys \"15+45=\"\n"
      "  keys \"{Esc}\"\n"
      "  see \"EMPRESA DE PRUEBA\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window ALERT\n  press \"Sí\"\n");
  auto r = app_test::run_zq(folder, {scenario, {"0ABCDEFGH001"}});
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(r.transcript.find(u8("no está disponible")), std::string::npos) << r.transcript;
}

}  // namespace
