// Account levels and the name lookups, over the sample company's core
// tables as the program ships them.
#include <filesystem>
#include <fstream>

#include "common/account_lookups.h"
#include "company_folder.h"
#include "dbf/table.h"
#include "kit/scripted_user.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

TEST(AccountLevels, LevelAndParentOfACode) {
  struct Case {
    const char* code;
    int level;
    const char* parent;
  } cases[] = {
      {"1.1.05.05", 3, "1.1.05."}, {"1.1.05.", 3, "1.1."}, {"1.1.", 2, "1."}, {"1.", 1, " "},
      {"1", 0, " "},               {"1105", 0, " "},       {"1.1.05.05     ", 3, "1.1.05."}, {"", 0, " "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(xb::call_function("ZQNIVEL", {Value::str(c.code)}).n(), c.level);
    EXPECT_EQ(xb::get_var("XNIVEL").n(), c.level);
    EXPECT_EQ(common::ZQNIVANT(c.code), c.parent);
  }
  // Walking up from an account reaches the top and then a single blank.
  std::vector<std::string> chain;
  for (std::string c = "1.1.05.05"; c != " "; c = common::ZQNIVANT(c)) chain.push_back(common::ZQNIVANT(c));
  EXPECT_EQ(chain, (std::vector<std::string>{"1.1.05.", "1.1.", "1.", " "}));
}

class Lookups : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    open("PRUEBA/ZQMAE.DBF", "MAESTRO", {"PRUEBA/ZQMAEX1.CDX"});
    open("PRUEBA/ZQNOM.DBF", "NOMBRE", {"PRUEBA/ZQNOMX1.CDX"});
    open("PRUEBA/ZQDIR.DBF", "DIREC", {"PRUEBA/ZQDIRX1.CDX", "PRUEBA/ZQDIRX2.CDX"});
    open("PRUEBA/ZQWOR09.DBF", "DICDAT", {"PRUEBA/ZQWO09X1.CDX"});
    mine = open("PRUEBA/ZQDOCUM.DBF", "OTRA", {});
  }
  int open(const std::string& path, const std::string& alias, const std::vector<std::string>& bags) {
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& w = dbf::workareas().open(path, alias, o);
    for (const auto& b : bags) w.order_list_add(b);
    if (!bags.empty()) w.set_order(1);
    return w.number();
  }
  int mine = 0;
};

TEST_F(Lookups, NamesOfCardsPartiesAndAbbreviationsWithTheirNotFoundTexts) {
  struct Case {
    const char* routine;
    std::vector<const char*> args;
    std::string expected;
  } cases[] = {
      {"BUSNOM", {"1.1.05.05", " "}, "CAJA GENERAL"},
      {"BUSNOM", {"1.1.10.05", "B"}, "BANCO DE PRUEBA CUENTA CORRIENTE"},
      {"BUSNOM", {"1.3.05.0500012", "C"}, "CLIENTE DE PRUEBA LTDA"},
      {"BUSNOM", {"2.2.05.0500013", "P"}, "PROVEEDOR DE PRUEBA S.A."},
      {"BUSNOM", {"9.9.99.99", " "}, "***** NO REGISTRADO *****"},
      {"BUSNOM", {"1.1.05", " "}, "***** NO REGISTRADO *****"},  // a prefix of a code is not the code
      {"BUSNOM", {"1.1.05.05", "V"}, "***** NO REGISTRADO *****"},
      {"BUSNOM", {"1.3.05.0599999", "C"}, "** NO REGISTRADO **" + std::string(21, ' ')},
      {"BUSNOMDI", {"00012"}, "CLIENTE DE PRUEBA LTDA"},
      {"BUSNOMDI", {"0001"}, "** NO REGISTRADO **" + std::string(21, ' ')},
      {"BUSNOMNIT", {"00013"}, "890987654-3"},
      {"BUSNOMNIT", {"77777"}, "** NO REGISTRADO **" + std::string(21, ' ')},
      {"BUSNOMKEY", {"RC"}, "RECIBO DE CAJA"},
      {"BUSNOMKEY", {"ZZ"}, std::string(35, ' ')},
      {"BUSNOMIN", {"A-1"}, "** ARTICULO NO REGISTRADO **" + std::string(12, ' ')},  // no item table open
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.routine) + " " + c.args[0]);
    xb::Args args;
    for (const char* a : c.args) args.push_back(Value::str(a));
    EXPECT_EQ(xb::alltrim_text(xb::call_function(c.routine, args).s()), xb::alltrim_text(c.expected));
    EXPECT_EQ(xb::call_function(c.routine, args).s().size() >= c.expected.size(), true);
    EXPECT_EQ(dbf::workareas().selected(), mine);
  }
  // The padded texts keep their width exactly.
  EXPECT_EQ(common::BUSNOMDI("0001").size(), 40u);
  EXPECT_EQ(common::BUSNOMIN("X").size(), 40u);
  EXPECT_EQ(common::BUSNOMKEY("X").size(), 35u);
}

TEST_F(Lookups, ControlAccountOfAReceivableCard) {
  int m = dbf::workareas().find_alias("MAESTRO");
  dbf::workareas().select(m);
  ASSERT_TRUE(dbf::workareas().current()->seek(Value::str("C1.3.05.0500012"), false));
  EXPECT_EQ(xb::call_function("CODCXC").s(), "1.3.05.05      ");
}

TEST_F(Lookups, DuplicateKeyDependsOnAddingOrModifying) {
  int m = dbf::workareas().find_alias("MAESTRO");
  dbf::workareas().select(m);
  dbf::WorkArea& w = *dbf::workareas().current();
  struct Case {
    const char* key;
    int menu;
    int xreg;
    bool duplicate;
  } cases[] = {
      {" 1.1.05.05", 1, 0, true}, {" 1.1.05.05", 2, 4, false}, {" 1.1.05.05", 2, 3, true},
      {" 8.8.", 1, 0, false},     {" 8.8.", 2, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    xb::declare_public("MENUH", Value::integer(c.menu), true);
    xb::declare_public("XREG", Value::integer(c.xreg), true);
    std::string key = c.key;
    key.resize(21, ' ');
    w.seek(Value::str(key), false);
    EXPECT_EQ(common::DUPLICA(), c.duplicate);
  }
}

TEST_F(Lookups, PricesAndUnitPriceBeforeDiscount) {
  dbf::Table::create("linea.dbf", {{"PRECIO_A", 'N', 12, 2}, {"PRECIO_B", 'N', 12, 2}, {"PRECIO_C", 'N', 12, 2},
                                   {"PRECIO_D", 'N', 12, 2}, {"CANTIDAD", 'N', 10, 2}, {"DESC", 'N', 6, 2},
                                   {"PRECI_TOT", 'N', 14, 2}});
  int l = open("linea.dbf", "LINEA", {});
  dbf::WorkArea& w = *dbf::workareas().area(l);
  dbf::workareas().select(l);
  EXPECT_TRUE(w.append_blank());
  for (int i = 0; i < 4; ++i) w.put(i, Value::num(10.0 * (i + 1)));
  struct Case {
    const char* list;
    double price;
  } prices[] = {{"A", 10}, {" ", 10}, {"", 10}, {"b", 20}, {"D", 40}, {"E", 0}};
  for (const auto& p : prices) EXPECT_DOUBLE_EQ(xb::call_function("ZQPRECIO", {Value::str(p.list)}).n(), p.price) << p.list;
  struct Line {
    double qty, desc, total, pvp;
  } lines[] = {{2, 0, 200, 100}, {3, 10, 270, 100}, {3, 0, 100, 33.33}, {0, 0, 50, 0}, {4, 100, 0, 0}, {2, 100, 80, 0}};
  for (const auto& c : lines) {
    SCOPED_TRACE(c.qty * 1000 + c.desc);
    w.put(4, Value::num(c.qty));
    w.put(5, Value::num(c.desc));
    w.put(6, Value::num(c.total));
    EXPECT_DOUBLE_EQ(xb::call_function("EL_PVP").n(), c.pvp);
  }
  w.commit();
}

TEST_F(Lookups, TransactionDateInTheOpenPeriodOnly) {
  xb::eval("PUBLIC _VALMES := {|d| VALTYPE(d) == 'D' .AND. MONTH(d) == 3}");
  xb::declare_public("G_FECHA", Value::str("01-01-2026"), true);
  EXPECT_TRUE(common::RET_DOS(Value::date(xb::ymd_to_day(2026, 3, 15))));
  EXPECT_EQ(xb::get_var("G_FECHA").s(), "15-03-2026");
  EXPECT_TRUE(common::RET_DOS(Value::str("31-03-2026")));  // a date text is read as a date
  kit::ScriptedUser user;
  user.on_title("Error.....").see("Fecha de la Transacción no corresponde al período en curso").press("&Aceptar");
  EXPECT_FALSE(common::RET_DOS(Value::date(xb::ymd_to_day(2026, 4, 1))));
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("G_FECHA").s(), "01-04-2026");  // set even when refused
}

TEST_F(Lookups, TheInstallationsOpenPeriodRuleDecidesTheDate) {
  // The rule as the start-up script of the program folder defines it.
  std::ifstream in("ZQINICI.ZQ", std::ios::binary);
  std::string line, rule;
  while (std::getline(in, line))
    if (line.rfind("PUBLIC _VALMES", 0) == 0) rule = line.substr(0, line.find_last_not_of("\r") + 1);
  ASSERT_FALSE(rule.empty());
  xb::eval(rule);
  xb::declare_public("G_FECHAINI", Value::date(xb::ymd_to_day(2026, 1, 1)), true);
  struct Case {
    const char* period;
    int y, m, d;
    bool open;
  } cases[] = {{"03", 2026, 3, 15, true},  {"03", 2026, 4, 1, false}, {"03", 2025, 3, 15, false},
               {"13", 2026, 11, 30, true}, {"00", 2026, 1, 1, true},  {"13", 2027, 1, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.period) + " " + std::to_string(c.m));
    xb::declare_public("G_PERIODO", Value::str(c.period), true);
    kit::ScriptedUser user;
    if (!c.open) user.on_title("Error.....").press("&Aceptar");
    EXPECT_EQ(xb::call_function("RET_DOS", {Value::date(xb::ymd_to_day(c.y, c.m, c.d))}).l(), c.open);
    EXPECT_TRUE(user.done()) << user.report();
  }
}

TEST_F(Lookups, MovementsAreFoundInAnyPeriodOfTheArea) {
  // Period 00 holds the sample company's opening voucher (cash 1.1.05.05
  // among its lines); period 02 gets one line of 1.3.05.05 here.
  {
    dbf::Table::create("PRUEBA/ZQTRACON.02", {{"CUENTA", 'C', 20}, {"MONTO", 'N', 14, 2}});
    int a = open("PRUEBA/ZQTRACON.02", "J", {});
    dbf::WorkArea& w = *dbf::workareas().area(a);
    EXPECT_TRUE(w.append_blank());
    w.put(0, Value::str("1.3.05.05"));
    w.commit();
    w.order_create("PRUEBA/ZQTRCOX1.02", "CUENTA", "CUENTA", "", false);
    dbf::workareas().close(a);
  }
  dbf::workareas().select(mine);
  xb::declare_public("G_APL", Value::str("CON"), true);
  xb::declare_public("G_ULTPER", Value::str("02"), true);
  EXPECT_TRUE(common::HAYMOV("1.3.05.05"));
  EXPECT_TRUE(common::HAYMOV("1.1.05.05"));
  EXPECT_FALSE(common::HAYMOV("2.2.05.05"));
  xb::declare_public("G_ULTPER", Value::str("01"), true);
  EXPECT_FALSE(common::HAYMOV("1.3.05.05"));  // beyond the last period
  xb::declare_public("G_APL", Value::str("INV"), true);
  EXPECT_FALSE(common::HAYMOV("1.1.05.05"));
  EXPECT_EQ(dbf::workareas().selected(), mine);
  EXPECT_EQ(dbf::workareas().area(20), nullptr);
  // A journal without its index cannot be searched: the account counts as
  // moved, so no rename or deletion passes unchecked, and the user is told.
  xb::declare_public("G_APL", Value::str("CON"), true);
  xb::declare_public("G_ULTPER", Value::str("02"), true);
  std::filesystem::remove("PRUEBA/ZQTRCOX1.02");
  kit::ScriptedUser user;
  user.on_title("Error.....").see("ZQTRCOX1.02").press("&Aceptar");
  EXPECT_TRUE(common::HAYMOV("2.2.05.05"));
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(dbf::workareas().area(20), nullptr);
}

TEST_F(Lookups, ChekdaaTellsAMissingFileOnTheMessageBar) {
  EXPECT_TRUE(common::CHEKDAA("PRUEBA/ZQMAE.DBF"));
  EXPECT_FALSE(common::CHEKDAA("PRUEBA/NOEXISTE.DBF"));
}

}  // namespace
