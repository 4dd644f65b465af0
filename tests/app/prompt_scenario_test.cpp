// The prompt dialog in the real program: a mask longer than the screen
// scrolls, and the value typed in its last row comes back to the script;
// Alt+F1 in a numeric field opens the text calculator, whose total shown by
// "=" goes back into the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

using app_test::kLoginAndLeave;

// Appended to the start-up script, so the prompt opens before the main
// window.
std::string long_prompt_lines() {
  std::string lines, mask = "{";
  for (int i = 1; i <= 45; ++i) {
    const std::string v = "XFILA" + std::to_string(i);
    lines += "PRIVATE " + v + " := SPACE(5)\r\n";
    mask += std::string(i > 1 ? ", " : "") + "{\"Fila " + std::to_string(i) + ":\", \"" + v + ",@!\"}";
  }
  return lines + "LEER_DATOS(" + mask + "}, \"Muchas filas\")\r\n" +
         "MEMOWRIT(\"filas.txt\", XFILA1 + \"|\" + XFILA45 + \"|\" + IIF(LCANCSELE, \"C\", \"A\"))\r\n";
}

TEST(PromptScenario, ALongMaskScrollsAndItsLastRowComesBack) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  std::filesystem::create_directories(ZQ_BINARY_DIR "/kit_png");
  ProgramCopy folder;
  folder.append_to_startup(long_prompt_lines());
  const std::string scenario = u8(
      "window LEER_DATOS\n"
      "  see \"Fila 1:\"\n"
      "  check-layout\n"
      "  set 101 \"uno\"\n"
      "  set 145 \"ult\"\n"
      "  see \"Fila 45:\"\n"
      "  png \"" ZQ_BINARY_DIR "/kit_png/leer_datos_fila45.png\"\n"
      "  press \"Continuar\"\n" + kLoginAndLeave);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  const std::string out = app_test::memowrit_text(folder, "filas.txt");
  ASSERT_EQ(r.status, 0) << r.err << r.transcript << out;
  EXPECT_EQ(out, "UNO  |ULT  |A");
}

TEST(PromptScenario, AltF1InANumericFieldPutsTheCalculatorsTotalThere) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.append_to_startup("PRIVATE NIMPORTE := 0.00\r\n"
                           "LEER_DATOS({{\"Importe:\", \"NIMPORTE\"}}, \"Importe\")\r\n"
                           "MEMOWRIT(\"importe.txt\", LTRIM(STR(NIMPORTE, 12, 2)))\r\n");
  const std::string scenario = u8(
      "window LEER_DATOS\n"
      "  focus 101\n"
      "  keys \"{AltF1}125+4*0.5={Esc}\"\n"
      "  see \"500.50\"\n"
      "  press \"Continuar\"\n" + kLoginAndLeave);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  const std::string out = app_test::memowrit_text(folder, "importe.txt");
  ASSERT_EQ(r.status, 0) << r.err << r.transcript << out;
  EXPECT_EQ(out, "500.50");
}

}  // namespace
