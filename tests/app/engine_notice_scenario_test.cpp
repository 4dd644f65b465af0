// The engine's notice in the real program: a table opened only for reading
// whose keys a dead writer left marked tells the user once, in a message,
// that its seeks and ordered walks read those records until a writable
// open repairs the indexes; the seek finds the record under the key it
// holds, and the walk meets every record in the order of those keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

// Appended to the start-up script: a table of three codes with its bag,
// record 3 given a new code and the keys mark over records 2 and 3 put in
// its header (a writer killed between the record and its keys), then an
// open only for reading, two seeks and a walk of the order.
const char* const kStartLines =
    "PRIVATE NH := 0\r\n"
    "PRIVATE CS := \"\"\r\n"
    "DBCREATE(\"marcada.dbf\", {{\"COD\", \"C\", 6, 0}})\r\n"
    "DBUSEAREA(.T., , \"marcada.dbf\", \"MARC\", .F., .F.)\r\n"
    "DBAPPEND()\r\n"
    "FIELDPUT(1, \"C00001\")\r\n"
    "DBAPPEND()\r\n"
    "FIELDPUT(1, \"C00002\")\r\n"
    "DBAPPEND()\r\n"
    "FIELDPUT(1, \"C00003\")\r\n"
    "ORDCREATE(\"marcadax.cdx\", \"COD\", \"COD\")\r\n"
    "DBCLOSEAREA()\r\n"
    "NH := FOPEN(\"marcada.dbf\", 2)\r\n"
    "FSEEK(NH, 16, 0)\r\n"
    "FWRITE(NH, CHR(2) + CHR(0) + CHR(0) + CHR(0) + CHR(3) + CHR(0) + CHR(0) + CHR(0))\r\n"
    "FSEEK(NH, 65 + 2 * 7 + 1, 0)\r\n"
    "FWRITE(NH, \"C00009\")\r\n"
    "FCLOSE(NH)\r\n"
    "DBUSEAREA(.T., , \"marcada.dbf\", \"MARC\", .T., .T.)\r\n"
    "ORDLISTADD(\"marcadax.cdx\")\r\n"
    "DBSEEK(\"C00009\")\r\n"
    "CS := IIF(FOUND(), STR(RECNO(), 1), \"N\")\r\n"
    "DBSEEK(\"C00003\")\r\n"
    "CS := CS + IIF(FOUND(), STR(RECNO(), 1), \"N\") + \" \"\r\n"
    "DBGOTOP()\r\n"
    "DBEVAL({|| CS := CS + STR(RECNO(), 1)})\r\n"
    "MEMOWRIT(\"visto.txt\", CS)\r\n"
    "DBCLOSEAREA()\r\n";

TEST(EngineNoticeScenario, AReadOnlyOpenOfMarkedKeysSaysSoOnceAndStillFindsAndWalks) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  std::filesystem::create_directories(ZQ_BINARY_DIR "/kit_png");
  ProgramCopy folder;
  folder.append_to_startup(kStartLines);
  // One message for the two seeks and the walk.
  const std::string scenario = u8(
      "window MSGALERT\n"
      "  see \"marcada.dbf\"\n"
      "  see \"permiso de escritura\"\n"
      "  check-layout\n"
      "  png \"" ZQ_BINARY_DIR "/kit_png/aviso_indices_marcados.png\"\n"
      "  press \"Aceptar\"\n" +
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window MAIN\n"
      "  press \"Cerrar la aplicación\"\n"
      "window ALERT\n"
      "  press \"Sí\"\n");
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  const std::string seen = app_test::read_file(folder.file("visto.txt"));
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // Record 3 under the code it holds, not the one its keys had; the walk
  // meets all three in the order of the codes.
  EXPECT_EQ(seen.substr(0, seen.find('\x1A')), "3N 123");
  EXPECT_EQ(r.transcript.find("MSGALERT"), r.transcript.rfind("MSGALERT")) << r.transcript;
}

}  // namespace
