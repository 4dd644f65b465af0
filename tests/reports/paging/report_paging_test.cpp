// Paging of the text reports: start, end and early end of a page.
#include "reports/paging/report_paging.h"

#include <gtest/gtest.h>

#include "company_folder.h"
#include "dbf/table.h"
#include "kit/keyboard.h"
#include "kit/text_screen.h"
#include "ui/main_window.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/output_streams.h"
#include "xbase/std_set.h"

namespace {

using xb::Value;

int headers = 0;

class ReportPaging : public testing::Test {
 protected:
  void SetUp() override {
    kit::clear_keys();
    xb::register_function("ZQHPAGINA", [](xb::Args&) {
      ++headers;
      return Value();
    });
    headers = 0;
    for (const char* n : {"NO_SALIR", "SI_TOTALF", "IMPRE"}) xb::declare_public(n, Value::logical(true), true);
    xb::declare_public("ENCABEZADO", Value::str("ZQHPAGINA"), true);
    xb::declare_public("PAG", Value::integer(1), true);
    xb::declare_public("SEGUIR", Value::str(" "), true);
    xb::declare_public("MSIZQ", Value::logical(false), true);
    old_ = xb::set_console_writer([this](std::string_view b) { out_.append(b); });
  }
  void TearDown() override {
    xb::set_console_writer(old_);
    kit::clear_keys();
  }
  static void page(int maxlin, int contlin) {
    xb::set_var("MAXLIN", Value::integer(maxlin));
    xb::set_var("CONTLIN", Value::integer(contlin));
  }
  static bool var(const char* n) { return xb::get_var(n).l(); }
  std::string out_;
  xb::ConsoleWriter old_;
};

TEST_F(ReportPaging, EarlyBreakStartsANewPageWhenTheBlockWouldNotFit) {
  xb::declare_public("MAXLIN", Value::integer(0), true);
  xb::declare_public("CONTLIN", Value::integer(0), true);
  struct Case {
    int maxlin, contlin, lines;
    bool goes_on, new_page;
  } cases[] = {
      {60, 58, 3, true, true},    // 2 left, 3 asked
      {60, 57, 3, true, true},    // exactly 3 left
      {60, 56, 3, true, false},   // 4 left
      {60, 60, 0, true, true},    // a full page
      {60, 58, 3, false, false},  // the report has stopped
  };
  for (const auto& c : cases) {
    out_.clear();
    headers = 0;
    page(c.maxlin, c.contlin);
    xb::set_var("PAG", Value::integer(4));
    xb::set_var("NO_SALIR", Value::logical(c.goes_on));
    xb::call_function("SALTAR_MEDIO", {Value::integer(c.lines)});
    const std::string what = std::to_string(c.contlin) + "/" + std::to_string(c.lines);
    EXPECT_EQ(out_, c.new_page ? "\x0C" : "") << what;
    EXPECT_EQ(headers, c.new_page ? 1 : 0) << what;
    EXPECT_EQ(xb::get_var("PAG").n(), c.new_page ? 5 : 4) << what;
    EXPECT_EQ(xb::get_var("CONTLIN").n(), c.new_page ? 1 : c.contlin) << what;
  }
  EXPECT_EQ(ui::status_text(), "Página 5");
}

// On the screen the page ends with the pause; "N" stops the report without
// final totals, and a stopped report starts no new page.
TEST_F(ReportPaging, ScreenPauseAnsweredNoStopsTheReport) {
  xb::declare_public("MAXLIN", Value::integer(0), true);
  xb::declare_public("CONTLIN", Value::integer(0), true);
  xb::set_var("IMPRE", Value::logical(false));
  struct Case {
    int key;
    const char* answer;
    bool goes_on;
    bool esc_put_back;
  } cases[] = {
      {kit::K_ENTER, "S", true, false},
      {kit::K_ESC, "N", false, true},
      {502, "N", false, false},  // the right mouse button
  };
  for (const auto& c : cases) {
    headers = 0;
    page(20, 19);
    xb::set_var("PAG", Value::integer(1));
    xb::set_var("NO_SALIR", Value::logical(true));
    xb::set_var("SI_TOTALF", Value::logical(true));
    kit::stuff_key(c.key);
    xb::call_function("SALTAR_MEDIO", {Value::integer(3)});
    EXPECT_EQ(xb::get_var("SEGUIR").s(), c.answer) << c.key;
    EXPECT_EQ(var("NO_SALIR"), c.goes_on) << c.key;
    EXPECT_EQ(var("SI_TOTALF"), c.goes_on) << c.key;
    EXPECT_EQ(headers, c.goes_on ? 1 : 0) << c.key;
    EXPECT_EQ(kit::take_key(), c.esc_put_back ? std::optional<int>(kit::K_ESC) : std::nullopt) << c.key;
    EXPECT_TRUE(xb::get_set(xb::_SET_CONSOLE).l());  // back on after the pause
  }
  EXPECT_TRUE(out_.empty());  // no form feed on the screen
}

TEST_F(ReportPaging, StartingAScreenPageClearsTheScreenOrTheTextArea) {
  xb::declare_public("CONTLIN", Value::integer(9), true);
  xb::set_var("IMPRE", Value::logical(false));
  kit::TextScreen& s = kit::text_screen();
  auto fill = [&] {
    s.write_text(2, 0, "titulo", {});
    s.write_text(10, 0, "detalle", {});
  };
  fill();
  xb::set_var("PAG", Value::integer(0));
  common::COMIENZO();
  EXPECT_EQ(s.cell(2, 0).ch, U' ');
  EXPECT_EQ(s.cell(10, 0).ch, U' ');
  fill();
  common::COMIENZO();
  EXPECT_EQ(s.cell(2, 0).ch, U't');  // the header rows stay
  EXPECT_EQ(s.cell(10, 0).ch, U' ');
  EXPECT_EQ(xb::get_var("PAG").n(), 2);
  EXPECT_EQ(xb::get_var("CONTLIN").n(), 1);
  EXPECT_EQ(headers, 2);
}

// When printing, a page ends with a form feed only while the report goes
// on and records remain: no empty page after the last one.
class PrintedPageEnd : public companytest::CompanyTest {};

TEST_F(PrintedPageEnd, FormFeedOnlyWhileTheReportGoesOnAndRecordsRemain) {
  dbf::Table::create("listado.dbf", {{"N", 'N', 3}});
  dbf::OpenOptions o;
  o.new_area = true;
  o.shared = false;
  dbf::WorkArea& w = dbf::workareas().open("listado.dbf", "LISTADO", o);
  EXPECT_TRUE(w.append_blank());
  w.commit();
  xb::declare_public("IMPRE", Value::logical(true), true);
  xb::declare_public("NO_SALIR", Value::logical(true), true);
  std::string out;
  auto old = xb::set_console_writer([&](std::string_view b) { out.append(b); });
  struct Case {
    bool goes_on, at_end;
    const char* written;
  } cases[] = {{true, false, "\x0C"}, {false, false, ""}, {true, true, ""}};
  for (const auto& c : cases) {
    out.clear();
    w.go_to(1);
    if (c.at_end) w.skip(1);
    ASSERT_EQ(w.eof(), c.at_end);
    xb::set_var("NO_SALIR", Value::logical(c.goes_on));
    xb::call_function("SALTAR_PAG");
    EXPECT_EQ(out, c.written) << c.goes_on << c.at_end;
  }
  xb::set_console_writer(old);
}

}  // namespace
