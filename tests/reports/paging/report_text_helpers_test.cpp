// The text-mode helpers of the reports: hexadecimal codes, the text-screen
// message, the grid refresh, the viewer and the diagnostics.
#include "reports/paging/report_text_helpers.h"

#include <gtest/gtest.h>

#include "company_folder.h"
#include "dbf/table.h"
#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "kit/text_screen.h"
#include "ui/main_window.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

TEST(ReportTextHelpers, HexDecodesPairsAndRefusesBrokenCodes) {
  struct Case {
    const char* text;
    std::string bytes;
  } cases[] = {{"1B45", "\x1B" "E"}, {"0C", "\x0C"}, {"1b21", "\x1B!"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(xb::eval(std::string("HEX('") + c.text + "')").s(), c.bytes) << c.text;

  int errors = 0;
  auto old = xb::set_error_handler([&](xb::Error& e) {
    errors += e.gen_code == xb::EG_ARG && e.operation == "HEX";
    return xb::ErrorAction::Default;
  });
  for (const char* bad : {"HEX('1B4')", "HEX('1G')", "HEX('- ')"}) {
    const Value v = xb::eval(bad);
    EXPECT_FALSE(v.is_str()) << bad;  // never a half-decoded control code
  }
  xb::set_error_handler(old);
  EXPECT_EQ(errors, 3);
}

TEST(ReportTextHelpers, MensjWritesWhiteOnBlueAtRow23) {
  EXPECT_EQ(xb::eval("MENSJ('Espere')").s(), "");
  const kit::TextCell& c = kit::text_screen().cell(23, 27);
  EXPECT_EQ(c.ch, U'E');
  EXPECT_EQ(c.color, kit::parse_text_color("W/B"));
  EXPECT_EQ(kit::text_screen().cell(23, 32).ch, U'e');
}

TEST(ReportTextHelpers, EditarOpensLeameOrSaysTheViewerIsMissing) {
  xb::declare_public("B_TXT", Value::str("PRUEBA\\AI101010.txt"), true);
  kit::ScriptedUser user;
  user.on_title("Atención").see("El visor de textos no está disponible.").see("PRUEBA\\AI101010.txt").press("Aceptar");
  xb::call_function("EDITAR");
  EXPECT_TRUE(user.done()) << user.report();

  static std::string shown;
  xb::register_function("LEAME", [](xb::Args& a) {
    shown = xb::arg(a, 0).s();
    return Value();
  });
  xb::call_function("EDITAR");
  EXPECT_EQ(shown, "PRUEBA\\AI101010.txt");
}

TEST(ReportTextHelpers, DiagnosticsShowMemoryAndTheVariables) {
  xb::call_function("MEMORIAD");
  EXPECT_EQ(ui::status_text().rfind("Memoria :", 0), 0u) << ui::status_text();
  EXPECT_NE(ui::status_text().find("  -  EMS(Mín.100) :"), std::string::npos);

  // The listing is one screen of names in name order, and the other tests
  // of this process leave dozens of variables: the name sorts first.
  xb::PrivateFrame frame("VERIFICA");
  xb::declare_private("AAAVERIFICA", Value::str("valor"));
  kit::stuff_key(kit::K_ENTER);
  xb::call_function("CHECKVARPRIVATE");
  bool listed = false;
  for (int r = 0; r < kit::TextScreen::kRows; ++r)
    listed = listed || kit::text_screen().row_utf8(r).rfind("AAAVERIFICA = valor", 0) == 0;
  EXPECT_TRUE(listed);
  EXPECT_FALSE(kit::take_key());  // the wait took the key
}

// A grid over records 1..5 whose row `r` shows record top + r - 1; settling
// it moves the table to the record under its cursor, as a text-mode grid
// does.
class FakeGrid : public xb::Object {
 public:
  int row = 4, ups = 0;
  std::string class_name() const override { return "TBROWSE"; }
  bool send(const std::string& m, xb::Args&, Value& result) override {
    if (m == "REFRESHALL" || m == "FORCESTABLE") {
      xb::eval("DBGOTO(" + std::to_string(row) + ")");
    } else if (m == "UP") {
      --row;
      ++ups;
    } else if (m == "ROWPOS") {
      result = Value::integer(row);
    } else {
      return false;
    }
    return true;
  }
};

class FreshOrden : public companytest::CompanyTest {};

TEST_F(FreshOrden, CursorMovesUpToTheCurrentRecordAndNoFurtherThanTheTopRow) {
  dbf::Table::create("rejilla.dbf", {{"N", 'N', 3}});
  dbf::OpenOptions o;
  o.new_area = true;
  o.shared = false;
  dbf::WorkArea& w = dbf::workareas().open("rejilla.dbf", "REJILLA", o);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(w.append_blank());
  w.commit();
  struct Case {
    int current, row_after, ups;
  } cases[] = {{2, 2, 2}, {4, 4, 0}, {5, 1, 3}};
  for (const auto& c : cases) {
    w.go_to(static_cast<uint32_t>(c.current));
    auto grid = std::make_shared<FakeGrid>();
    xb::call_function("FRESHORDEN", {Value::object(grid)});
    EXPECT_EQ(grid->row, c.row_after) << c.current;
    EXPECT_EQ(grid->ups, c.ups) << c.current;
  }
}

}  // namespace
