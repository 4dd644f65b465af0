// F4 in the real program: an account code field of a prompt opens the
// chart's pick list; a chosen row writes its code back, Esc leaves the
// field as typed, and either way the caller's table (area, order, scope,
// relation, record) is exactly as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

// Appended to the start-up script, so the prompt opens before the main
// window (whose later answers would race with it). The script opens the
// chart and the directory as the core set does, and names the choice key
// (SALIDA) the program's public state gives only later. The caller
// browses the directory by name within a scope, related to the chart, and
// asks an account code with F4 available.
const std::string kLookupLines =
    "PUBLIC SALIDA := CHR(13)\r\n"
    "PRIVATE XCODIGO := \"caja gen\" + SPACE(12)\r\n"
    "DBUSEAREA(.T., NIL, \"PRUEBA\\ZQMAE.DBF\", \"MAESTRO\", .T.)\r\n"
    "ORDLISTADD(\"PRUEBA\\ZQMAEX1.CDX\")\r\n"
    "DBUSEAREA(.T., NIL, \"PRUEBA\\ZQNOM.DBF\", \"NOMBRE\", .T.)\r\n"
    "ORDLISTADD(\"PRUEBA\\ZQNOMX1.CDX\")\r\n"
    "DBUSEAREA(.T., NIL, \"PRUEBA\\ZQDIR.DBF\", \"DIREC\", .T.)\r\n"
    "ORDLISTADD(\"PRUEBA\\ZQDIRX1.CDX\")\r\n"
    "ORDLISTADD(\"PRUEBA\\ZQDIRX2.CDX\")\r\n"
    "ORDSETFOCUS(2)\r\n"
    "ORDSCOPE(0, \"C\")\r\n"
    "ORDSCOPE(1, \"P\")\r\n"
    "DBSETRELATION(\"MAESTRO\", {|| \"C1.3.05.0500012\"}, '\"C1.3.05.0500012\"')\r\n"
    "DBGOTOP()\r\n"
    "PRIVATE cEstado := {|| ALIAS() + \"|\" + STR(INDEXORD(), 1) + \"|\" + ORDSCOPE(0) + ORDSCOPE(1) + \"|\" + "
    "DBRELATION(1) + \"|\" + STR(RECNO(), 3) + \"|\" + TRIM(MAESTRO->CODIGO)}\r\n"
    "PRIVATE cAntes := EVAL(cEstado)\r\n"
    "LEER_DATOS({{\"Cuenta contable:\", \"XCODIGO\"}}, \"Cuenta\")\r\n"
    "MEMOWRIT(\"f4.txt\", TRIM(XCODIGO) + CHR(10) + cAntes + CHR(10) + EVAL(cEstado))\r\n"
    "DBCLOSEALL()\r\n";

using app_test::kLoginAndLeave;

TEST(F4Scenario, TheChartListWritesTheChosenCodeAndEscChangesNothing) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  struct Case {
    const char* list_steps;
    const char* written;
  } cases[] = {{"  see \"CAJA GENERAL\"\n  png \"" ZQ_BINARY_DIR "/kit_png/f4_chart_list.png\"\n  check-layout\n"
                "  press \"Seleccionar\"\n",
                "1.1.05.05"},
               {"  close\n", "caja gen"}};  // as Esc closes it
  std::filesystem::create_directories(ZQ_BINARY_DIR "/kit_png");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    ProgramCopy folder;
    const std::string script = app_test::read_file(folder.file("ZQINICI.ZQ"));
    folder.write("ZQINICI.ZQ", script + "\r\n" + kLookupLines);
    const std::string scenario = u8(
        "window LEER_DATOS\n"
        "  see \"Cuenta contable:\"\n"
        "  focus 101\n"
        "  keys \"{F4}\"\n"
        "  press \"Continuar\"\n"
        "window EDITORVS\n" + std::string(c.list_steps) + kLoginAndLeave);
    auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
    const std::string out = app_test::read_file(folder.file("f4.txt"));
    ASSERT_EQ(r.status, 0) << r.err << r.transcript << out;
    const size_t first = out.find('\n');
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.substr(0, first), c.written);
    const std::string before = out.substr(first + 1, out.find('\n', first + 1) - first - 1);
    std::string after = out.substr(out.find('\n', first + 1) + 1);
    if (!after.empty() && after.back() == '\x1A') after.pop_back();  // the end-of-file mark MEMOWRIT adds
    EXPECT_EQ(before, "DIREC|2|CP|\"C1.3.05.0500012\"|  2|1.3.05.0500012");
    EXPECT_EQ(after, before);
  }
}

}  // namespace
