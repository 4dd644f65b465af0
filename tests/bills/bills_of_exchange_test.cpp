// Bills of exchange: the split of a total with interest, the due dates of
// the start-up script's closures, and the lines written to the pending
// documents table.
#include "bills/bills_of_exchange.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/test_png.h"
#include "company_folder.h"
#include "kit/scripted_user.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

Value date(int y, int m, int d) { return Value::date(xb::ymd_to_day(y, m, d)); }
std::string dtos(const Value& d) { return xb::call_function("DTOS", {d}).s(); }

class Bills : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    // The due-date closures exactly as the start-up script defines them.
    std::ifstream in("ZQINICI.ZQ");
    for (std::string line; std::getline(in, line);) {
      for (const char* name : {"_PRIMES", "_DIAMES", "_MAS30", "_MASN"}) {
        const std::string head = std::string("PUBLIC ") + name + " := ";
        if (line.rfind(head, 0) == 0) xb::declare_public(name, xb::eval(line.substr(head.size())), true);
      }
    }
    ASSERT_TRUE(xb::get_var("_MAS30").is_block());
    ASSERT_TRUE(xb::get_var("_MASN").is_block());
  }
};

TEST_F(Bills, SplitGivesTheRemainderToTheLastBillAndDueDatesByPeriod) {
  struct Case {
    const char* why;
    double total;
    int count, period;
    std::vector<double> amounts;
    std::vector<std::string> due;  // yyyymmdd
  } cases[] = {
      {"1000 + interest 3 in four monthly bills", 1003, 4, 30, {250, 250, 250, 253},
       {"20250215", "20250315", "20250415", "20250515"}},
      {"fifteen days apart", 100, 3, 15, {33, 33, 34}, {"20250130", "20250214", "20250301"}},
      {"a payable (negative) total", -1003, 4, 30, {-250, -250, -250, -253},
       {"20250215", "20250315", "20250415", "20250515"}},
      {"no count still gives one bill", 500, 0, 30, {500}, {"20250215"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto bills = common::split_bills(c.total, date(2025, 1, 15), c.count, c.period, "A");
    ASSERT_EQ(bills.size(), c.amounts.size());
    for (size_t i = 0; i < bills.size(); ++i) {
      EXPECT_DOUBLE_EQ(bills[i].amount, c.amounts[i]);
      EXPECT_EQ(dtos(bills[i].due), c.due[i]);
    }
    EXPECT_EQ(bills.front().number, "A001/" + std::string(bills.size() < 10 ? "00" : "0") + std::to_string(bills.size()));
  }
}

TEST_F(Bills, MonthlyBillsKeepTheIssueDayAcrossShortMonths) {
  const auto bills = common::split_bills(300, date(2025, 1, 31), 3, 30, "B");
  ASSERT_EQ(bills.size(), 3u);
  EXPECT_EQ(dtos(bills[0].due), "20250228");  // February has no 31st
  EXPECT_EQ(dtos(bills[1].due), "20250331");  // the issue day comes back
  EXPECT_EQ(dtos(bills[2].due), "20250430");
  EXPECT_EQ(bills[2].number, "B003/003");
}

TEST_F(Bills, GengiroAppendsOneLinePerBillToThePendingTable) {
  xb::call_function(
      "DBCREATE",
      {Value::str("PDTPRUEB.DBF"),
       Value::array({Value::array({Value::str("CODIGO"), Value::str("C"), Value::integer(20), Value::integer(0)}),
                     Value::array({Value::str("APU_DIR"), Value::str("C"), Value::integer(5), Value::integer(0)}),
                     Value::array({Value::str("EMISION"), Value::str("D"), Value::integer(8), Value::integer(0)}),
                     Value::array({Value::str("TIPO"), Value::str("C"), Value::integer(2), Value::integer(0)}),
                     Value::array({Value::str("NUMERO"), Value::str("C"), Value::integer(8), Value::integer(0)}),
                     Value::array({Value::str("MONTO"), Value::str("N"), Value::integer(15), Value::integer(2)}),
                     Value::array({Value::str("REFEREN"), Value::str("C"), Value::integer(8), Value::integer(0)}),
                     Value::array({Value::str("COMPROBA"), Value::str("C"), Value::integer(8), Value::integer(0)}),
                     Value::array({Value::str("VENCE"), Value::str("D"), Value::integer(8), Value::integer(0)}),
                     Value::array({Value::str("DETALLE"), Value::str("C"), Value::integer(35), Value::integer(0)}),
                     Value::array({Value::str("BASE_GRAVA"), Value::str("N"), Value::integer(15), Value::integer(2)}),
                     Value::array({Value::str("TIPO_COMP"), Value::str("C"), Value::integer(2), Value::integer(0)})})});
  dbf::WorkArea& p = dbf::workareas().open("PDTPRUEB.DBF", "PDTCOB", {true});
  for (const auto& [name, v] : std::vector<std::pair<const char*, Value>>{
           {"G_APL", Value::str("COB")}, {"XCOD_EFEC", Value::str("1.3.05.05      ")},
           {"XCTA_EFEC", Value::str("00012")}, {"XNUMGIRO", Value::integer(4)}, {"XPERGIRO", Value::integer(30)},
           {"XINTERES", Value::integer(3)}, {"XSERIE", Value::str("a")}, {"YREFEREN", Value::str("FV000123")}})
    xb::declare_public(name, v, true);
  EXPECT_TRUE(common::GENGIRO(1000, date(2025, 1, 15)));
  ASSERT_EQ(p.record_count(), 4u);
  const std::vector<std::string> amounts{"250.00", "250.00", "250.00", "253.00"};
  int i = 0;
  for (p.go_top(); !p.eof(); p.skip(1), ++i) {
    SCOPED_TRACE(i);
    auto f = [&](const char* n) { return p.get(p.field_index(n)); };
    EXPECT_EQ(xb::rtrim_text(f("CODIGO").s()), "1.3.05.0500012");
    EXPECT_EQ(f("APU_DIR").s(), "00012");
    EXPECT_EQ(dtos(f("EMISION")), "20250115");
    EXPECT_EQ(f("TIPO").s(), "LT");
    EXPECT_EQ(f("NUMERO").s(), "A00" + std::to_string(i + 1) + "/004");
    EXPECT_EQ(xb::call_function("STR", {f("MONTO"), Value::integer(6), Value::integer(2)}).s(), amounts[i]);
    EXPECT_EQ(f("REFEREN").s(), "FV000123");
    EXPECT_EQ(xb::rtrim_text(f("COMPROBA").s()), "CCE");
    EXPECT_EQ(f("TIPO_COMP").s(), "NC");
  }
  // Payables take the interest off.
  xb::declare_public("G_APL", Value::str("PAG"), true);
  EXPECT_TRUE(common::GENGIRO(-1000, date(2025, 1, 15)));
  p.go_bottom();
  EXPECT_DOUBLE_EQ(p.get(p.field_index("MONTO")).n(), -253);
}

TEST_F(Bills, TheConversionDialogAsksTheScheduleAndAnswersFuera) {
  for (const auto& [name, v] : std::vector<std::pair<const char*, Value>>{
           {"TUAPLIC", Value::str("cobrar")}, {"XCOD_EFEC", Value::str("1.3.05.05      ")},
           {"XCTA_EFEC", Value::str("00012")}, {"FECHA_GEN", date(2025, 1, 15)}, {"XPERGIRO", Value::integer(30)},
           {"XNUMGIRO", Value::integer(1)}, {"XINTERES", Value::integer(0)},
           {"XCOD_INT", Value::str(std::string(20, ' '))}, {"XSERIE", Value::str("A")}})
    xb::declare_public(name, v, true);
  {
    kit::ScriptedUser user;
    user.on("PANGIRO")
        .see("Elmentos de Conversión")
        .see("Código contable efectos por cobrar:")
        .see("1,000.00")
        .check_layout()
        .png(commontest::png_path("pangiro.png"))
        .set(103, "4")
        .press("&Aceptar");
    common::PANGIRO(1000);
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_FALSE(xb::get_var("FUERA").l());
  EXPECT_EQ(xb::get_var("XNUMGIRO").n(), 4);
  {
    kit::ScriptedUser user;
    user.on("PANGIRO").press("Ca&ncelar");
    common::PANGIRO(1000);
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_TRUE(xb::get_var("FUERA").l());
}

}  // namespace
