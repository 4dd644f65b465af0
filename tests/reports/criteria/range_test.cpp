// The range of a report: the dialog's answers, the subtitles they give, the
// positioning of the table and the selection by pattern.
#include "reports/criteria/report_range.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/test_png.h"
#include "kit/scripted_user.h"
#include "report_fixture.h"
#include "reports/criteria/report_vars.h"
#include "shell/public_state.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace {

using reporttest::pub;
using xb::Value;

bool routine_ran = false;

class Range : public reporttest::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    reporttest::plain_report();
    pub("CONDICION", Value::str(" CODIGO<=FINAL "));
    xb::register_function("X", [](xb::Args&) {
      routine_ran = true;
      return Value::str("");
    });
    routine_ran = false;
  }
  std::string code() { return xb::alltrim_text(xb::eval("CODIGO").s()); }
  std::vector<std::string> listed(dbf::WorkArea& wa) {
    std::vector<std::string> codes;
    for (; !wa.eof() && xb::eval(reports::text("CONDICION")).l(); wa.skip(1)) codes.push_back(code());
    return codes;
  }
};

const std::vector<std::string> kChart = {"1", "1.1", "1.1.05", "1.1.10", "1.2", "1.2.05", "2", "2.1"};

TEST_F(Range, TheAnswersGiveTheSubtitleTheEndAndTheFirstRecord) {
  struct Case {
    const char* from;
    const char* to;
    const char* subtitle;
    std::vector<std::string> codes;
  } cases[] = {
      {"", "", "INFORME GENERAL", kChart},
      {"1.2", "=", "DESDE 1.2 HASTA 1.2", {"1.2"}},
      {"1.2", "", "DESDE 1.2 HASTA ", {"1.2", "1.2.05", "2", "2.1"}},
      {"1.1.10", "2", "DESDE 1.1.10 HASTA 2", {"1.1.10", "1.2", "1.2.05", "2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " / " + c.to);
    dbf::WorkArea& wa = reporttest::open_chart(kChart);
    pub("PREFIJO", Value::str("C"));
    kit::ScriptedUser user;
    user.on("ZQRANGO").see("Indique rango de cuentas").set(102, c.from).set(104, c.to).press("&Continuar");
    EXPECT_TRUE(reports::ZQRANGO());
    ASSERT_TRUE(user.done()) << user.report();
    EXPECT_FALSE(reports::flag("LCANCSELE"));
    EXPECT_EQ(reports::text("SUBTIT2"), c.subtitle);
    if (std::string(c.to).empty()) {
      EXPECT_EQ(reports::text("FINAL"), std::string(1, static_cast<char>(0xFE)));
    }
    if (std::string(c.from).empty()) wa.go_top();  // the walk starts where the caller left the table
    EXPECT_EQ(listed(wa), c.codes);
    dbf::workareas().close_all();
  }
}

TEST_F(Range, AStartBeyondTheLastKeyIsNotFoundAndAskedAgain) {
  reporttest::open_chart(kChart);
  pub("PREFIJO", Value::str("C"));
  kit::ScriptedUser user;
  user.on("ZQRANGO").set(102, "9").press("&Continuar");
  user.on("MSGALERT").see("<<< No encontrado >>>").press("&Aceptar");
  user.on("ZQRANGO").press("Ca&ncelar");
  EXPECT_FALSE(reports::ZQRANGO());
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(reports::flag("LCANCSELE"));
  EXPECT_TRUE(reports::flag("_EXIT"));
}

TEST_F(Range, APatternFiltersTheTableAndNamesItInTheSubtitle) {
  dbf::WorkArea& wa = reporttest::open_chart(kChart);
  kit::ScriptedUser user;
  user.on("ZQRANGO").png(commontest::png_path("ZQRANGO.png")).check_layout().see("Desde :").set(102, "1.1*").press("&Continuar");
  EXPECT_TRUE(reports::ZQRANGO());
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(reports::text("SUBTIT2"), "IMAGEN : 1.1*");
  EXPECT_TRUE(reports::flag("POR_IMAGEN"));
  EXPECT_EQ(code(), "1.1");
  EXPECT_EQ(listed(wa), (std::vector<std::string>{"1.1", "1.1.05", "1.1.10"}));
}

TEST_F(Range, ATypedExpressionIsOnlyComparedAndTheRoutineItNamesNeverRuns) {
  reporttest::open_chart(kChart);
  kit::ScriptedUser user;
  user.on("ZQRANGO").set(102, "]+X()+[*").press("&Continuar");
  user.on("MSGALERT").see("Imagen no encontrada.....").press("&Aceptar");
  EXPECT_FALSE(reports::ZQRANGO());
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(reports::flag("LCANCSELE"));
  EXPECT_TRUE(reports::flag("SALIR"));
  EXPECT_FALSE(routine_ran);
}

TEST_F(Range, DatesBecomeYymmddKeysAndShowAsDayMonthYear) {
  dbf::Table::create("PRUEBA/MOVS.DBF", {{"FECHA_TRA", 'D', 8}, {"DETALLE", 'C', 10}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& wa = dbf::workareas().open("PRUEBA/MOVS.DBF", "TRAINV", opt);
  for (int day : {3, 5, 20, 31}) {
    EXPECT_TRUE(wa.append_blank());
    wa.put(0, Value::date(xb::ymd_to_day(2026, 1, day)));
  }
  wa.commit();
  wa.order_create("PRUEBA/MOVS.CDX", "MOVS1", "SUBSTR(DTOS(FECHA_TRA),3,6)", "", false);
  wa.set_order(1);
  dbf::workareas().select(wa.number());
  pub("RGO_FECHA", Value::logical(true));
  pub("CONDICION", Value::str(" SUBSTR(DTOS(FECHA_TRA),3,6) <= FINAL "));
  kit::ScriptedUser user;
  user.on("ZQRANGO").set(102, "05-01-2026").set(104, "20-01-2026").press("&Continuar");
  EXPECT_TRUE(reports::ZQRANGO());
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(reports::text("INICIO"), "260105");
  EXPECT_EQ(reports::text("FINAL"), "260120");
  EXPECT_EQ(reports::text("SUBTIT2"), "DESDE 05-01-2026 HASTA 20-01-2026");
  int days = 0;
  for (; !wa.eof() && xb::eval(reports::text("CONDICION")).l(); wa.skip(1)) ++days;
  EXPECT_EQ(days, 2);
}

// The journal by date (accounting option 9) is kept by voucher, not by
// date: the range starts at the first voucher of that day counted from the
// top, and a day without vouchers is not found.
TEST_F(Range, TheJournalByDateStartsAtTheFirstVoucherOfThatDay) {
  dbf::Table::create("PRUEBA/DIARIO.DBF", {{"NUMERO", 'C', 4}, {"FECHA_COM", 'D', 8}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& wa = dbf::workareas().open("PRUEBA/DIARIO.DBF", "TRACON", opt);
  const std::pair<const char*, int> vouchers[] = {{"0001", 7}, {"0002", 5}, {"0003", 9}, {"0004", 5}};
  for (const auto& [number, day] : vouchers) {
    EXPECT_TRUE(wa.append_blank());
    wa.put(0, Value::str(number));
    wa.put(1, Value::date(xb::ymd_to_day(2026, 1, day)));
  }
  wa.commit();
  wa.order_create("PRUEBA/DIARIO.CDX", "DIA1", "NUMERO", "", false);
  wa.set_order(1);
  dbf::workareas().select(wa.number());
  pub("G_APL", Value::str("CON"));
  pub("OPCION", Value::integer(9));
  pub("RGO_FECHA", Value::logical(true));
  const struct {
    const char* day;
    const char* voucher;  // nullptr: not found, asked again and cancelled
  } cases[] = {{"05-01-2026", "0002"}, {"09-01-2026", "0003"}, {"06-01-2026", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    wa.go_top();
    kit::ScriptedUser user;
    user.on("ZQRANGO").set(102, c.day).press("&Continuar");
    if (!c.voucher) {
      user.on("MSGALERT").see("<<< No encontrado >>>").press("&Aceptar");
      user.on("ZQRANGO").press("Ca&ncelar");
    }
    EXPECT_EQ(reports::ZQRANGO(), c.voucher != nullptr);
    ASSERT_TRUE(user.done()) << user.report();
    EXPECT_EQ(reports::flag("LCANCSELE"), c.voucher == nullptr);
    if (c.voucher) {
      EXPECT_EQ(xb::alltrim_text(xb::eval("NUMERO").s()), c.voucher);
    }
  }
}

// Outside the chart the pattern is matched against the controlling
// order's key.
TEST_F(Range, APatternOnAnotherTableMatchesTheKeyOfItsOrder) {
  dbf::Table::create("PRUEBA/MOVS.DBF", {{"TIPO", 'C', 2}, {"NUMERO", 'C', 4}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& wa = dbf::workareas().open("PRUEBA/MOVS.DBF", "TRAINV", opt);
  for (const char* key : {"PV0001", "FA0002", "PV0003", "FA0004"}) {
    EXPECT_TRUE(wa.append_blank());
    wa.put(0, Value::str(std::string(key, 2)));
    wa.put(1, Value::str(key + 2));
  }
  wa.commit();
  wa.order_create("PRUEBA/MOVS.CDX", "MOVS1", "TIPO+NUMERO", "", false);
  wa.set_order(1);
  dbf::workareas().select(wa.number());
  pub("CONDICION", Value::str(".T."));
  kit::ScriptedUser user;
  user.on("ZQRANGO").set(102, "PV*").press("&Continuar");
  EXPECT_TRUE(reports::ZQRANGO());
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(reports::text("I_CAMPO"), "TIPO+NUMERO");
  EXPECT_EQ(reports::text("SUBTIT2"), "IMAGEN : PV*");
  std::vector<std::string> listed;
  for (wa.go_top(); !wa.eof(); wa.skip(1)) listed.push_back(xb::eval("TIPO+NUMERO").s());
  EXPECT_EQ(listed, (std::vector<std::string>{"PV0001", "PV0003"}));
}

TEST_F(Range, WithoutTheDialogTheWholeTableIsTheRange) {
  reporttest::open_chart(kChart);
  EXPECT_TRUE(reports::ZQRANGO(true));
  EXPECT_FALSE(reports::flag("LCANCSELE"));
  EXPECT_EQ(reports::text("SUBTIT2"), "INFORME GENERAL");
}

TEST(RangePair, AnUpperValueBelowTheLowerIsRefusedAndEqualsCopiesIt) {
  struct Case {
    const char* lower;
    const char* upper;
    bool ok;
    const char* kept;
  } cases[] = {{"1.1", "=", true, "1.1"}, {"1.1", "1.0", false, "1.0"}, {"1.1", "", true, ""}, {"1.1", "2", true, "2"}};
  for (const auto& c : cases) {
    std::string upper = c.upper;
    EXPECT_EQ(reports::VALMAYOR(c.lower, upper), c.ok) << c.upper;
    EXPECT_EQ(upper, c.kept);
  }
}

}  // namespace

namespace {

TEST_F(Range, TheStockListingWithPricesIsPrintedByItsScriptedParts) {
  struct Case {
    const char* report_key;
    const char* listing;
    const char* parts;  // "" : not scripted
  } cases[] = {{"", "2", "INV5P"}, {"REBOD", "2", "REBOP"}, {"XBOD", "2", "XBODP"}, {"", "1", ""}};
  shell::OBJPUBLICO();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.report_key) + " " + c.listing);
    reporttest::open_chart(kChart);
    reports::set_option("lInfExInv", Value::logical(true));
    pub("CKEYINF3", Value::str(c.report_key));
    pub("USAR_ARC", Value::logical(false));
    pub("SAL_ARC", Value::str(""));
    kit::ScriptedUser user;
    auto& e = user.on("ZQRANGO").see("Precio[A,B,C,D]:").check_layout().set(105, c.listing);
    if (std::string(c.listing) == "2") e.png(commontest::png_path("ZQRANGO_existencias.png")).set(107, "B");
    e.press("&Continuar");
    EXPECT_TRUE(reports::ZQRANGO());
    ASSERT_TRUE(user.done()) << user.report();
    EXPECT_EQ(reports::flag("USAR_ARC"), *c.parts != 0);
    EXPECT_EQ(reports::text("SAL_ARC"), c.parts);
    if (*c.parts) {
      EXPECT_EQ(xb::eval("OAP99:cPrecEx").s(), "B");
    }
    dbf::workareas().close_all();
  }
}

}  // namespace
