// Entering the sample company in the real program opens its core tables
// (building the bags they lack) and paints the company and period caption
// on the main window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/table_check.h"
#include "xbase/runtime.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

TEST(CoreTablesScenario, EnteringPruebaOpensTheCoreSetAndShowsCompanyAndPeriod) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // The directory's bags lost: entering the company builds them again.
  std::filesystem::remove(folder.file("PRUEBA/ZQDIRX1.CDX"));
  std::filesystem::remove(folder.file("PRUEBA/ZQDIRX2.CDX"));
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(
      "window MAIN\n"
      "  see \"EMPRESA DE PRUEBA\"\n"
      "  see \"Enero      2026 [01]\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window ALERT\n"
      "  see \"¿Desea terminar su sesión?\"\n"
      "  press \"Sí\"\n");
  auto r = app_test::run_zq(folder, {scenario, {"0ABCDEFGH001"}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // Checked as the developers' tool checks them: every key where it belongs.
  xb::init_runtime();
  dbf::init_engine();
  struct Table {
    const char* file;
    std::vector<std::string> bags;
  } tables[] = {{"PRUEBA/ZQMAE.DBF", {"PRUEBA/ZQMAEX1.CDX"}},
                {"PRUEBA/ZQNOM.DBF", {"PRUEBA/ZQNOMX1.CDX"}},
                {"PRUEBA/ZQDIR.DBF", {"PRUEBA/ZQDIRX1.CDX", "PRUEBA/ZQDIRX2.CDX"}},
                {"ZQWOR09.ORG", {"ZQWO09X1.cdx"}}};
  for (const auto& t : tables) {
    std::vector<std::string> bags;
    for (const auto& b : t.bags) bags.push_back(folder.file(b).string());
    EXPECT_EQ(dbf::check_table(folder.file(t.file).string(), bags), std::vector<std::string>{}) << t.file;
  }
}

}  // namespace
