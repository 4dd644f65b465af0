// Entering the sample company in the real program opens its core tables
// (building the bags they lack) and paints the company and period caption
// on the main window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zq_run.h"
#include "dbf/dbf_header.h"
#include "dbf/engine.h"
#include "dbf/table.h"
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
      "  see \"Enero 2026 [01]\"\n"
      "  press \"Cerrar la aplicación\"\n"
      + app_test::kAnswerClosingQuestion);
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

// The directory's reindex option rebuilds the bags of the core tables: a
// record that reached the directory without its keys (the bags stale) is
// indexed again, and the company goes on with its core set open.
TEST(CoreTablesScenario, TheDirectorysReindexOptionRebuildsItsBags) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  xb::init_runtime();
  dbf::init_engine();
  const std::string dir = folder.file("PRUEBA/ZQDIR.DBF").string();
  const std::vector<std::string> bags = {folder.file("PRUEBA/ZQDIRX1.CDX").string(),
                                         folder.file("PRUEBA/ZQDIRX2.CDX").string()};
  {
    auto t = dbf::Table::open(dir, false, false);
    std::string image = t->blank_record();
    for (const auto& f : t->fields()) {
      if (f.name == "CLAVE") dbf::encode_field(f, image.data(), xb::Value::str("99999"));
      if (f.name == "NOMBRE") dbf::encode_field(f, image.data(), xb::Value::str("TERCERO SIN LLAVES"));
    }
    ASSERT_GT(t->append(image), 0u);
  }
  ASSERT_NE(dbf::check_table(dir, bags), std::vector<std::string>{}) << "the bags should miss the new record";
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(
      "window MAIN\n"
      "  menu \"Módulos/Fichas de Terceros/Procesos/Reindexar archivos\"\n"
      "  see \"EMPRESA DE PRUEBA\"\n"
      "  press \"Cerrar la aplicación\"\n"
      + app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {"0ABCDEFGH001"}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(dbf::check_table(dir, bags), std::vector<std::string>{});
  EXPECT_EQ(dbf::check_table(folder.file("PRUEBA/ZQMAE.DBF").string(), {folder.file("PRUEBA/ZQMAEX1.CDX").string()}),
            std::vector<std::string>{});
}

}  // namespace
