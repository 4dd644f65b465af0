// The core set of the sample company: opened under its aliases with its
// bags, reindexed and reopened by the reindex entry, and the company and
// period caption.
#include <filesystem>

#include "common/account_lookups.h"
#include "common/core_tables.h"
#include "company_folder.h"
#include "dbf/table_check.h"
#include "kit/scripted_user.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

class CoreTables : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    xb::declare_public("MEN4", Value::str("¿ Desea reindexar   archivos ?"), true);
    xb::declare_public("_FORM", Value::array({Value::str("EXT")}), true);
  }
  static std::vector<std::string> aliases() {
    std::vector<std::string> out;
    for (int n : dbf::workareas().used_areas()) out.push_back(dbf::workareas().area(n)->alias());
    return out;
  }
  const std::vector<std::string> kCore{"MAESTRO", "NOMBRE", "DIREC", "DICDAT"};
};

TEST_F(CoreTables, ZqabreClosesEverythingAndOpensTheCoreSetWithItsBags) {
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::workareas().open("PRUEBA/ZQDOCUM.DBF", "OTRA", o);
  xb::declare_public("VEXT", Value::str("líneas guardadas"), true);
  EXPECT_TRUE(xb::call_function("ZQABRE").l());
  EXPECT_EQ(aliases(), kCore);
  EXPECT_TRUE(xb::get_var("VEXT").is_nil());  // the script cache is read afresh
  // Each table is usable by key at once: the lookups find their names.
  EXPECT_EQ(common::BUSNOM("1.1.05.05", " "), "CAJA GENERAL" + std::string(28, ' '));
  EXPECT_EQ(xb::alltrim_text(common::BUSNOMDI("00013")), "PROVEEDOR DE PRUEBA S.A.");
  EXPECT_EQ(dbf::workareas().area(dbf::workareas().find_alias("DIREC"))->order_count(), 2);
  EXPECT_EQ(dbf::workareas().area(dbf::workareas().find_alias("DICDAT"))->order_count(), 1);
}

TEST_F(CoreTables, DecliningTheReindexLeavesEveryTableAsItWas) {
  common::ZQABRE();
  const int selected = dbf::workareas().find_alias("NOMBRE");
  dbf::workareas().select(selected);
  static bool ran;
  ran = false;
  xb::register_function("ZQNTXTST", [](xb::Args&) { ran = true; return Value(); });
  xb::declare_public("G_APL", Value::str("TST"), true);
  kit::ScriptedUser user;
  user.on_title("Atención.....").see("¿ Desea reindexar   archivos ?").press("Ca&ncelar");
  EXPECT_FALSE(xb::call_function("ZQRENTX", {Value(), Value::logical(false)}).l());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_FALSE(ran);
  EXPECT_EQ(aliases(), kCore);
  EXPECT_EQ(dbf::workareas().selected(), selected);
}

TEST_F(CoreTables, ReindexRunsTheAreasRoutineWithNothingOpenAndReopensACheckedCoreSet) {
  common::ZQABRE();
  static std::vector<std::string> seen;
  static int area;
  seen = {"nada"};
  area = 0;
  // The area's reindex (an area of the test's own): it rebuilds the
  // directory's bags from scratch.
  xb::register_function("ZQNTXTSD", [](xb::Args&) {
    seen = aliases();
    area = dbf::workareas().selected();
    std::filesystem::remove("PRUEBA/ZQDIRX1.CDX");
    std::filesystem::remove("PRUEBA/ZQDIRX2.CDX");
    return Value();
  });
  xb::declare_public("G_APL", Value::str("TSD"), true);
  EXPECT_TRUE(xb::call_function("ZQDIR61").l());
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(area, 1);
  EXPECT_EQ(aliases(), kCore);
  dbf::workareas().close_all();
  struct Table {
    const char* file;
    std::vector<std::string> bags;
  } tables[] = {{"PRUEBA/ZQMAE.DBF", {"PRUEBA/ZQMAEX1.CDX"}},
                {"PRUEBA/ZQNOM.DBF", {"PRUEBA/ZQNOMX1.CDX"}},
                {"PRUEBA/ZQDIR.DBF", {"PRUEBA/ZQDIRX1.CDX", "PRUEBA/ZQDIRX2.CDX"}},
                {"ZQWOR09.ORG", {"ZQWO09X1.cdx"}}};
  for (const auto& t : tables) EXPECT_EQ(dbf::check_table(t.file, t.bags), std::vector<std::string>{}) << t.file;
}

TEST_F(CoreTables, PeriodCaption) {
  xb::declare_public("G_FECHAINI", Value::date(xb::ymd_to_day(2026, 1, 1)), true);
  struct Case {
    const char* period;
    const char* caption;
  } cases[] = {{"00", "Saldos Iniciales 2026 [00]"}, {"05", "Mayo 2026 [05]"},
               {"09", "Septiembre 2026 [09]"},       {"13", "Cierre Ejercicio 2026 [13]"}};
  for (const auto& c : cases) {
    xb::declare_public("G_PERIODO", Value::str(c.period), true);
    EXPECT_EQ(common::period_text(), c.caption);
  }
  // Without a start date the year is this year's.
  xb::declare_public("G_FECHAINI", Value::logical(false), true);
  xb::declare_public("G_PERIODO", Value::str("13"), true);
  int y = 0, m = 0, d = 0;
  xb::day_to_ymd(xb::today(), y, m, d);
  EXPECT_EQ(common::period_text(), "Cierre Ejercicio " + std::to_string(y) + " [13]");
  EXPECT_TRUE(xb::get_var("G_FECHAINI").is_date());
}

}  // namespace
