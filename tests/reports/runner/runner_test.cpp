// The report runner over a small chart: which parts run when, where pages
// break, what Esc leaves, and what a run resets for the next one.
#include "reports/runner/report_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "kit/scripted_user.h"
#include "report_fixture.h"
#include "reports/criteria/report_vars.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/output_streams.h"
#include "xbase/settings.h"
#include "xbase/std_set.h"

namespace {

using reporttest::pub;
using xb::Value;

// What the stand-in parts did, and how they behave.
struct Parts {
  std::vector<std::string> calls;       // "H", "D<recno>", "P<recno>", "F"
  int detail_lines = 1;                 // lines each detail prints
  int first_detail_lines = 0;           // lines of the first detail (0: detail_lines)
  int esc_after_record = 0;             // the detail of this record types Esc
  bool totals_go_top = false;           // the totals part seeks, leaving the table off its end
};
Parts parts;

int recno() { return static_cast<int>(xb::eval("RECNO()").n()); }

void print_lines(const std::string& tag, int n) {
  for (int i = 1; i <= n; ++i) xb::qout(tag + "-" + std::to_string(i));
  reports::set_number("CONTLIN", reports::number("CONTLIN") + n);
}

void register_parts() {
  static bool done = false;
  if (done) return;
  done = true;
  xb::register_functions({
      {"ZQHTST", [](xb::Args&) {
         parts.calls.push_back("H");
         xb::call_function("ZQPONFEC", {Value::integer(0), xb::get_var("ANCHO")});
         xb::call_function("ZQTITULO");
         return Value();
       }},
      {"ZQDTST", [](xb::Args&) {
         const int r = recno();
         parts.calls.push_back("D" + std::to_string(r));
         print_lines("D" + std::to_string(r), r == 1 && parts.first_detail_lines ? parts.first_detail_lines : parts.detail_lines);
         if (r == parts.esc_after_record) xb::push_key(xb::K_ESC);
         return Value();
       }},
      {"ZQPTST", [](xb::Args&) {
         parts.calls.push_back("P" + std::to_string(recno() - 1));
         print_lines("P", 1);
         return Value();
       }},
      {"ZQFTST", [](xb::Args&) {
         parts.calls.push_back("F");
         print_lines("TOTAL", 2);
         if (parts.totals_go_top) xb::eval("DBGOTOP()");
         return Value();
       }},
  });
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& e : v) s += (s.empty() ? "" : " ") + e;
  return s;
}

// The pages of the spool file, split at form feeds.
std::vector<std::string> pages_of(const std::string& spool) {
  std::vector<std::string> pages(1);
  for (char c : spool) {
    if (c == '\x0C') pages.emplace_back();
    else pages.back() += c;
  }
  return pages;
}

class Runner : public reporttest::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    register_parts();
    parts = Parts();
  }
};

TEST_F(Runner, PartsRunInTheirOrderAsTheConditionAndTotalsFlagsSay) {
  struct Case {
    const char* name;
    const char* condition;
    bool partials, totals;
    const char* calls;
  } cases[] = {
      {"condition false after the first record", "RECNO() < 2", false, true, "H D1 F"},
      {"partial totals after every detail", ".T.", true, true, "H D1 P1 D2 P2 D3 P3 F"},
      {"no totals asked", ".T.", false, false, "H D1 D2 D3"},
      {"both", "RECNO() < 3", true, false, "H D1 P1 D2 P2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reporttest::open_chart({"1", "1.1", "1.2"});
    reporttest::plain_report();
    pub("CONDICION", Value::str(c.condition));
    pub("SI_TOTALD", Value::logical(c.partials));
    pub("SI_TOTALF", Value::logical(c.totals));
    parts = Parts();
    reporttest::shown_files().clear();
    reports::ZQCUERPO();
    EXPECT_EQ(joined(parts.calls), c.calls);
    ASSERT_EQ(reporttest::shown_files().size(), 1u);
    EXPECT_EQ(reporttest::shown_files()[0], "PRUEBA\\spool.txt");
    const std::string spool = reporttest::spool_text();
    EXPECT_NE(spool.find("LISTADO DE CUENTAS"), std::string::npos) << spool;
    EXPECT_NE(spool.find("Página: 1"), std::string::npos) << spool;
    EXPECT_EQ(spool.find('\x0C'), std::string::npos) << "one page needs no form feed";
    dbf::workareas().close_all();
  }
}

TEST_F(Runner, TotalsThatMoveTheTableEndTheWalkAllTheSame) {
  reporttest::open_chart({"1", "1.1", "1.2"});
  reporttest::plain_report();
  pub("SI_TOTALF", Value::logical(true));
  parts.totals_go_top = true;
  reports::ZQCUERPO();
  EXPECT_EQ(joined(parts.calls), "H D1 D2 D3 F");
  dbf::workareas().close_all();
}

TEST_F(Runner, PagesBreakOnlyBetweenRecords) {
  reporttest::open_chart({"1", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6"});
  reporttest::plain_report();
  parts.detail_lines = 20;  // 4 heading lines + 20 per record: 3 records overflow a page of 50
  reports::ZQCUERPO();
  const std::vector<std::string> pages = pages_of(reporttest::spool_text());
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(joined(parts.calls), "H D1 D2 D3 H D4 D5 D6 H D7");
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    EXPECT_NE(pages[p].find("Página: " + std::to_string(p + 1)), std::string::npos);
    // Every record's lines stay together on one page.
    for (int r = 1; r <= 7; ++r) {
      const std::string first = "D" + std::to_string(r) + "-1\r", last = "D" + std::to_string(r) + "-20";
      EXPECT_EQ(pages[p].find(first) == std::string::npos, pages[p].find(last) == std::string::npos) << r;
    }
  }
}

TEST_F(Runner, FinalTotalsMoveToANewPageWithThreeLinesOrFewerLeft) {
  struct Case {
    int first_detail;  // the other five details print 7 lines each
    bool new_page;
  } cases[] = {{7, true}, {6, false}, {5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_detail);
    reporttest::open_chart({"1", "2", "3", "4", "5", "6"});
    reporttest::plain_report();
    pub("SI_TOTALF", Value::logical(true));
    parts = Parts();
    parts.detail_lines = 7;
    parts.first_detail_lines = c.first_detail;
    reports::ZQCUERPO();
    const std::vector<std::string> pages = pages_of(reporttest::spool_text());
    ASSERT_EQ(pages.size(), c.new_page ? 2u : 1u);
    EXPECT_NE(pages.back().find("TOTAL-2"), std::string::npos);
    if (c.new_page) {
      EXPECT_NE(pages.back().find("Página: 2"), std::string::npos);
    }
    EXPECT_EQ(joined(parts.calls), c.new_page ? "H D1 D2 D3 D4 D5 D6 H F" : "H D1 D2 D3 D4 D5 D6 F");
    dbf::workareas().close_all();
  }
}

TEST_F(Runner, EscStopsWithoutTotalsOrPortPrintingButShowsThePartialSpool) {
  const std::string port_file = folder.file("lpt1.out");
  xb::write_whole_file("Puertos.map", "LPT1 = device " + port_file + "\n");
  reporttest::open_chart({"1", "1.1", "1.2", "1.3"});
  reporttest::plain_report("1");
  pub("SI_TOTALF", Value::logical(true));
  parts.esc_after_record = 2;
  kit::ScriptedUser user;
  user.on("MSGINFO").see("*** Listado cancelado por el usuario ***").press("&Aceptar");
  reports::ZQCUERPO();
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(joined(parts.calls), "H D1 D2");
  EXPECT_FALSE(std::filesystem::exists(port_file)) << "nothing goes to the port after Esc";
  ASSERT_EQ(reporttest::shown_files().size(), 1u);
  const std::string spool = reporttest::spool_text();
  EXPECT_NE(spool.find("D2-1"), std::string::npos);
  EXPECT_EQ(spool.find("TOTAL"), std::string::npos);
  EXPECT_EQ(xb::next_key(), 0) << "the Esc is not left for the viewer";
}

TEST_F(Runner, APrinterChoiceSendsTheSpoolBytesUnchangedToThePortAndShowsThem) {
  const std::string port_file = folder.file("lpt1.out");
  xb::write_whole_file("Puertos.map", "LPT1 = device " + port_file + "\n");
  reporttest::open_chart({"1", "1.1", "1.2"});
  reporttest::plain_report("1");
  pub("SI_TOTALF", Value::logical(true));
  reports::ZQCUERPO();
  std::string sent;
  ASSERT_TRUE(xb::read_whole_file(port_file, sent));
  EXPECT_EQ(sent, reporttest::spool_text());
  EXPECT_NE(sent.find("TOTAL-1"), std::string::npos);
  EXPECT_EQ(reporttest::shown_files().size(), 1u);
}

TEST_F(Runner, APointOfSaleReportGoesToTheReceiptPortWithoutARange) {
  const std::string port_file = folder.file("recibo.out");
  xb::write_whole_file("Puertos.map", "LPT1 = device " + port_file + "\n");
  reporttest::open_chart({"1", "1.1"});
  reporttest::plain_report();
  pub("LPTOVTA", Value::logical(true));
  pub("CLAVPASS", Value::integer(37));
  pub("P_LISPV", Value::integer(0));
  pub("OPCION", Value::integer(3));  // an option that asks a range elsewhere
  reports::ZQCUERPO();
  EXPECT_EQ(joined(parts.calls), "H D1 D2");
  EXPECT_EQ(reports::text("SAL_"), "1");
  EXPECT_EQ(reports::text("SAL_ARC"), "RPV40");
  ASSERT_EQ(reporttest::shown_files().size(), 1u);
  const std::string spool = reporttest::shown_files()[0];
  EXPECT_EQ(spool.rfind("PRUEBA\\AI", 0), 0u) << spool;
  std::string sent, written;
  ASSERT_TRUE(xb::read_whole_file(port_file, sent));
  ASSERT_TRUE(xb::read_whole_file(spool, written));
  EXPECT_EQ(sent, written);
}

TEST_F(Runner, EveryRunEndsWithTheUserCriterionEmptyAndTheRangeAskedAgain) {
  dbf::WorkArea& chart = reporttest::open_chart({"1", "1.1"});
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    chart.go_top();  // as a report option positions its table
    reporttest::plain_report();
    pub("SAL_CRI", Value::str("CODIGO = \"1\""));
    reports::ZQCUERPO();  // the accounting option 1 asks no range: ZQ_RANGO false meanwhile
    EXPECT_EQ(reports::text("SAL_CRI"), reports::empty_user_criterion());
    EXPECT_TRUE(reports::flag("ZQ_RANGO"));
    EXPECT_TRUE(xb::settings().century);
    EXPECT_FALSE(xb::get_set(xb::_SET_ALTERNATE).l());
  }
}

TEST_F(Runner, AReportDoesNotStartWhileAPreviewOfThisTerminalIsOpenNorOnAnEmptyTable) {
  // The text viewer and the page preview of a spool file each hold the
  // next report back; with both closed it runs.
  static bool viewer_open = false, pages_open = false;
  xb::register_function("EXISTEWIND", [](xb::Args&) { return Value::logical(viewer_open); });
  xb::register_function("CHECKWININF", [](xb::Args&) { return Value::logical(pages_open); });
  const struct {
    bool viewer, pages, runs;
  } cases[] = {{true, false, false}, {false, true, false}, {true, true, false}, {false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.viewer) + " " + std::to_string(c.pages));
    dbf::workareas().close_all();
    reporttest::open_chart({"1"});
    reporttest::plain_report();
    parts.calls.clear();
    viewer_open = c.viewer;
    pages_open = c.pages;
    reports::ZQCUERPO();
    EXPECT_EQ(!parts.calls.empty(), c.runs);
  }
  viewer_open = pages_open = false;
  dbf::workareas().close_all();
  parts.calls.clear();

  reporttest::open_chart({});
  reporttest::plain_report();
  kit::ScriptedUser user;
  user.on("MSGALERT").see("<<< Archivo sin registros >>>").press("&Aceptar");
  reports::ZQCUERPO();
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(parts.calls.empty());
}

}  // namespace
