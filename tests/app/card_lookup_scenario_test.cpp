// The picker of third parties by account in the real program, on a key of
// an account field (here in a prompt the company's entry script asks, F3
// since the prompt keeps F4 for its own lookups). The lookup
// table starts empty; "Actualizar Base" rebuilds the customers' rows from
// the cards, the choice comes back into the prompt, and the card check of
// the document accepts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zq_run.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

constexpr const char* kEntryScript =
    "G_APL := \"GES\"\r\n"
    "ZQABRE()\r\n"
    "PRIVATE MCTA_DIR := SPACE(5)\r\n"
    "PRIVATE MCODIGO := SPACE(15)\r\n"
    "SETKEY(-2, {|| F4CODGESK(MCODIGO, \"COB\")})\r\n"
    "LEER_DATOS({{\"Cuenta por cobrar:\", \"MCODIGO\"}, {\"Cliente:\", \"MCTA_DIR\"}}, \"Cliente\")\r\n"
    "SETKEY(-2, NIL)\r\n"
    "PUBLIC CTA_APLICA, XTIPO, XNOM_PROV_CLI := \"\"\r\n"
    "CTA_APLICA := \"C\"\r\n"
    "XTIPO := \"FC\"\r\n"
    "MEMOWRIT(\"elegido.txt\", TRIM(MCODIGO) + \"|\" + MCTA_DIR + \"|\" + "
    "IIF(CHECK_CXC(MCODIGO, MCTA_DIR), \"S\", \"N\") + \"|\" + TRIM(XNOM_PROV_CLI))\r\n";

TEST(CardLookupScenario, TheRefreshFillsThePickerAndTheChoiceIsACardTheDocumentAccepts) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("CierPto1.ZQ", kEntryScript);
  const fs::path pngs = fs::path(ZQ_BINARY_DIR) / "cards_png";
  fs::create_directories(pngs);
  const std::string steps = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
                               // The key's picker takes the steps after it; the
                               // prompt's own come back when it closes.
                               "window LEER_DATOS\n"
                               "  see \"Cliente:\"\n"
                               "  focus 101\n"
                               "  keys \"{F3}\"\n"
                               "  see \"00012\"\n"
                               "  see \"1.3.05.05\"\n"
                               "  press \"Continuar\"\n"
                               "window EDITORVSDIR\n"
                               "  see \"Actualizar Base\"\n"
                               "  press \"Actualizar Base\"\n"
                               "  see \"CLIENTE DE PRUEBA LTDA\"\n"
                               "  see \"800123456-7\"\n"
                               "  check-layout\n"
                               "  png \"" + (pngs / "f4codges.png").string() + "\"\n"
                               "  press \"Seleccionar\"\n"
                               "window MAIN\n"
                               "  press \"Cerrar la aplicación\"\n" +
                               app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::memowrit_text(folder, "elegido.txt"), "1.3.05.05|00012|S|CLIENTE DE PRUEBA LTDA");
}

// The same picker as the VALID of a document's account field: leaving the
// account empty (the user does not know it) opens the customers by account;
// the choice fills the account and the customer. An account of the chart
// passes without the picker.
constexpr const char* kValidScript =
    "G_APL := \"GES\"\r\n"
    "ZQABRE()\r\n"
    "PRIVATE MCTA_DIR := SPACE(5)\r\n"
    "PRIVATE MCODIGO := SPACE(15)\r\n"
    "LEER_DATOS({{\"Cuenta por cobrar:\", \"MCODIGO;F4CODGESK(MCODIGO, 'COB')\"}, {\"Cliente:\", \"MCTA_DIR\"}}, "
    "\"Cliente\")\r\n"
    "MEMOWRIT(\"elegido.txt\", TRIM(MCODIGO) + \"|\" + TRIM(MCTA_DIR))\r\n";

TEST(CardLookupScenario, TheAccountFieldsValidOpensThePickerOnlyForAnAccountOutsideTheChart) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  struct Case {
    const char* account;  // typed before leaving the field
    bool picker;
    const char* chosen;
  } cases[] = {
      {"", true, "1.3.05.05|00012"},
      {"1.3.05.05", false, "1.3.05.05|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    ProgramCopy folder;
    folder.write("CierPto1.ZQ", kValidScript);
    // The picker opened by the field's VALID takes the window lines after
    // the prompt's; the prompt's own steps go on once it closes.
    std::string steps = app_test::kCreateAdmin + app_test::kEnterPrueba +
                        "window LEER_DATOS\n"
                        "  set 101 \"" + std::string(c.account) + "\"\n"
                        "  keys \"{Tab}\"\n" +
                        (c.picker ? "  see \"00012\"\n" : "") +
                        "  press \"Continuar\"\n";
    if (c.picker)
      steps += "window EDITORVSDIR\n"
               "  press \"Actualizar Base\"\n"
               "  see \"CLIENTE DE PRUEBA LTDA\"\n"
               "  press \"Seleccionar\"\n";
    steps += "window MAIN\n"
             "  press \"Cerrar la aplicación\"\n" +
             app_test::kAnswerClosingQuestion;
    auto r = app_test::run_zq(folder, {u8(steps), {app_test::kTerminalArg}});
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
    EXPECT_EQ(app_test::memowrit_text(folder, "elegido.txt"), c.chosen);
    EXPECT_EQ(r.transcript.find("EDITORVSDIR") != std::string::npos, c.picker) << r.transcript;
  }
}

}  // namespace
