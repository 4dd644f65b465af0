// Entry forms in the real program: a start-up script asks a directory key
// in the prompt dialog and opens that record's card from ZQDIR.PAN; what the
// user accepts lands in the record, and a cancelled card changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

// One expression a line, in the code page the start-up script is read in.
const std::string kCardLines =
    "PRIVATE XCLAVE := \"     \"\r\n"
    "LEER_DATOS({{\"Código del tercero:\", \"XCLAVE;!EMPTY(XCLAVE)\"}}, \"Ficha de tercero\")\r\n"
    "DBUSEAREA(.T., NIL, \"PRUEBA\\ZQDIR.DBF\", \"DIRE\", .T.)\r\n"
    "ORDLISTADD(\"PRUEBA\\ZQDIRX1.CDX\")\r\n"
    "DBSEEK(XCLAVE)\r\n"
    "PUBLIC _ME := NIL\r\n"
    "IGUAL_VAR()\r\n"
    "LEEPANT(\"ZQDIR.PAN\", 3)\r\n"
    "IIF(CONFORME == \"S\", REPL_VAR(), NIL)\r\n"
    "DBCLOSEAREA()\r\n";

using app_test::kLoginAndLeave;

std::string directory_name(const ProgramCopy& folder, const std::string& key) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.read_only = true;
  dbf::WorkArea& a = dbf::workareas().open(folder.file("PRUEBA/ZQDIR.DBF").string(), "LEIDO", opt);
  std::string name;
  for (a.go_top(); !a.eof(); a.skip(1))
    if (a.get(a.field_index("CLAVE")).s() == key) name = xb::alltrim_text(a.get(a.field_index("NOMBRE")).s());
  dbf::workareas().close(a.number());
  return name;
}

TEST(FormsScenario, AKeyAskedInThePromptOpensItsCardAndOnlyAnAcceptedCardIsSaved) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  struct Case {
    const char* button;
    const char* name_after;
  } cases[] = {{"Aceptar", "PROVEEDOR CAMBIADO"}, {"Cancelar", "PROVEEDOR DE PRUEBA S.A."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    ProgramCopy folder;
    const std::string script = app_test::read_file(folder.file("ZQINICI.ZQ"));
    folder.write("ZQINICI.ZQ", script + "\r\n" + kCardLines);
    const std::string scenario = u8(
        "window LEER_DATOS\n"
        "  see \"Código del tercero:\"\n"
        "  press \"Continuar\"\n"  // refused: the key is empty
        "  set 101 \"00013\"\n"
        "  press \"Continuar\"\n"
        "window DLGEDC\n"
        "  see \"PROVEEDOR DE PRUEBA S.A.\"\n"
        "  check-layout\n"
        "  set 2002 \"PROVEEDOR CAMBIADO\"\n"
        "  press \"" + std::string(c.button) + "\"\n" + kLoginAndLeave);
    auto r = app_test::run_zq(folder, {scenario, {"0ABCDEFGH001"}});
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
    EXPECT_EQ(directory_name(folder, "00013"), c.name_after);
  }
}

std::string png_file(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(ZQ_BINARY_DIR) / "app_png";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// A script that opens one card after another stops at a cancelled card,
// and at a card whose layout is missing (the failed open goes to the error
// handler, then the card says it has no layout): the cards after it never
// open and its next lines never run. An accepted card goes on.
TEST(FormsScenario, ACancelledOrMissingCardStopsTheScriptThatOpenedIt) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  struct Case {
    const char* name;
    const char* first_layout;
    std::string first_window;  // the steps of what the first card opens
    bool went_on;
  } cases[] = {
      {"cancelled", "ZQDIR.PAN",
       "window DLGEDC\n"
       "  see \"PROVEEDOR DE PRUEBA S.A.\"\n"
       "  check-layout\n"
       "  png \"" + png_file("ficha_cancelada.png") + "\"\n"
       "  press \"Cancelar\"\n",
       false},
      {"missing", "NOEXISTE.PAN",
       "window ERRORDLG\n"
       "  see \"No se puede abrir NOEXISTE.PAN\"\n"
       "  press \"Omitir\"\n"
       "window MSGSTOP\n"
       "  see \"No se pudo abrir la pantalla NOEXISTE.PAN\"\n"
       "  press \"Aceptar\"\n",
       false},
      {"accepted", "ZQDIR.PAN",
       "window DLGEDC\n"
       "  press \"Aceptar\"\n"
       "window DLGEDC\n"
       "  press \"Cancelar\"\n",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramCopy folder;
    folder.append_to_startup(
        "DBUSEAREA(.T., NIL, \"PRUEBA\\ZQDIR.DBF\", \"DIRE\", .T.)\r\n"
        "ORDLISTADD(\"PRUEBA\\ZQDIRX1.CDX\")\r\n"
        "DBSEEK(\"00013\")\r\n"
        "PUBLIC _ME := NIL\r\n"
        "IGUAL_VAR()\r\n"
        "DBCLOSEAREA()\r\n"
        "LEEPANT(\"" + std::string(c.first_layout) + "\", 3)\r\n"
        "MEMOWRIT(\"siguio.txt\", CONFORME)\r\n"
        "LEEPANT(\"ZQDIR.PAN\", 3)\r\n");
    const std::string scenario = u8(c.first_window + kLoginAndLeave);
    auto r = app_test::run_zq(folder, {scenario, {"0ABCDEFGH001"}});
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
    const bool went_on = std::filesystem::exists(folder.file("siguio.txt"));
    EXPECT_EQ(went_on, c.went_on);
    if (went_on) {
      EXPECT_EQ(app_test::read_file(folder.file("siguio.txt")).substr(0, 1), "S");  // the accepted card
    }
  }
}

}  // namespace
