// The text-mode painters on the kit's text screen: titles, gauges, the
// totals row and the bar chart, checked cell by cell and rendered to PNG
// for review (build/kit_png/).
#include <gtest/gtest.h>

#include <filesystem>

#include "company_folder.h"
#include "dbf/table.h"
#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "kit/text_screen.h"
#include "text_screens/text_painters.h"
#include "ui/objects.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using kit::TextColor;
using xb::Value;

kit::TextScreen& S() { return kit::text_screen(); }

// Box and shade characters, named outside the assertions (whose texts the
// compiler keeps in the program's code page, which has none of them).
constexpr char32_t kFull = U'\u2588', kShade = U'\u2592', kDoubleCorner = U'\u2554', kSquare = U'\u25A0', kBottomLeft = U'\u2514';
const std::string kUtf8Frame = reinterpret_cast<const char*>(u8"╔════════╗");
const std::string kUtf8Cut = reinterpret_cast<const char*>(u8"ña");

// The screen's text from a cell on, "?" standing for anything beyond ASCII.
std::string ascii(int row, int col, int n) {
  std::string out;
  for (int c = col; c < col + n; ++c) {
    const char32_t ch = kit::text_screen().cell(row, c).ch;
    out += ch < 128 ? static_cast<char>(ch) : '?';
  }
  return out;
}

std::string png_path(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(ZQ_BINARY_DIR) / "kit_png";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

TEST(TextScreen, ColourPairsAndSavedRegions) {
  struct Case {
    const char* colours;
    int index;
    TextColor color;
  } cases[] = {{"N/BG", 0, {0, 3}},  {"W+/B", 0, {15, 1}}, {"gr+/b", 0, {14, 1}}, {"n/bg,gr+/b", 1, {14, 1}},
               {"G+/B+", 0, {10, 9}}, {"R/W", 0, {4, 7}},  {"basura", 0, {7, 0}}, {"W/N", 3, {7, 0}}};
  for (const auto& c : cases) EXPECT_EQ(kit::parse_text_color(c.colours, c.index), c.color) << c.colours;
  S().clear();
  S().write_text(2, 78, "ñandú", kit::parse_text_color("W/B"));  // clipped at the right edge
  EXPECT_EQ(S().row_utf8(2).substr(78), kUtf8Cut);
  const auto saved = S().save(0, 0, 24, 79);
  S().frame(1, 1, 3, 10, true, {});
  EXPECT_EQ(S().row_utf8(1).substr(1, kUtf8Frame.size()), kUtf8Frame);
  S().restore(saved);
  EXPECT_EQ(S().cell(1, 1).ch, U' ');
}

TEST(TextPainters, TitleGaugesAndTotalsRowLandWhereTheScreensExpect) {
  S().clear();
  xb::declare_public("TITCUENTA", Value::str(" Programas "), true);
  xb::release_var("TRATIT");
  xb::call_function("ZQCAJA");
  EXPECT_EQ(ascii(5, 35, 10), "Programas ");
  EXPECT_EQ(S().cell(5, 0).color, kit::parse_text_color("N/BG"));
  xb::call_function("CUADROGAUG");
  EXPECT_TRUE(xb::call_function("METROCONTAD", {Value::integer(25), Value::integer(100)}).l());
  EXPECT_EQ(S().cell(14, 13).ch, kFull);
  EXPECT_EQ(S().cell(14, 13 + 11).ch, kFull);
  EXPECT_EQ(S().cell(14, 13 + 12).ch, kShade);
  EXPECT_EQ(S().cell(14, 13 + 49).ch, kShade);
  EXPECT_EQ(ascii(15, 36, 5), " 25 %");
  EXPECT_EQ(S().cell(13, 12).ch, kDoubleCorner);
  xb::call_function("DISPGAUGE", {Value::integer(21), Value::integer(41), Value::integer(4), Value::integer(20)});
  EXPECT_EQ(xb::call_function("DISPGAUGE").n(), 25);
  EXPECT_EQ(xb::call_function("DISPGAUGE").n(), 50);
  EXPECT_EQ(S().cell(21, 41 + 9).ch, kSquare);
  EXPECT_EQ(S().cell(21, 41 + 10).ch, kFull);
  xb::declare_public("XAPL", Value::str("CON"), true);
  xb::declare_public("LIN", Value::integer(2), true);
  xb::declare_public("XDEBITO", Value::num(100), true);
  xb::declare_public("XCREDITO", Value::num(-40), true);
  xb::call_function("ZQTRE");
  EXPECT_EQ(ascii(21, 61, 17), "            60.00");
}

TEST(TextPainters, BarChartWithABoxTitleRendersReadably) {
  Value values = xb::eval("{{120, 'Enero'}, {60, 'Febrero'}, {90, 'Marzo'}, {30, 'Abril'}}");
  kit::clear_keys();
  kit::stuff_key(kit::K_ENTER);  // the chart waits for a key
  xb::call_function("GRAFV1", {values, Value::logical(true), Value::str("Ventas por mes"), Value::str("2026"),
                               Value::str("EMPRESA DE PRUEBA")});
  // Bars are 15 columns wide from column 6; the largest fills 20 rows.
  EXPECT_EQ(S().cell(1, 6).ch, U'ð');
  EXPECT_EQ(S().cell(20, 21).ch, kShade);
  EXPECT_EQ(S().cell(11, 21).ch, kShade);
  EXPECT_EQ(S().cell(11, 35).ch, kShade);
  EXPECT_EQ(S().cell(6, 36).ch, U'\u2593');  // the third bar: 90 of 120 is 15 rows
  EXPECT_EQ(S().cell(4, 36).ch, U' ');
  EXPECT_EQ(S().cell(21, 5).ch, kBottomLeft);
  EXPECT_EQ(ascii(1, 0, 4), " 120");
  EXPECT_EQ(ascii(5, 0, 4), "  96");
  EXPECT_EQ(ascii(21, 0, 4), "   0");
  EXPECT_EQ(ascii(22, 21, 7), "Febrero");
  EXPECT_EQ(ascii(10, 21, 3), " 60");  // the value above its bar
  EXPECT_EQ(ascii(0, 31, 17), "EMPRESA DE PRUEBA");
  xb::declare_public("TITCUENTA", Value::str("Resumen"), true);
  xb::declare_public("TRATIT", Value::str("Ventas"), true);
  xb::call_function("ZQCAJA");
  S().fill(3, 60, 7, 78, U' ', kit::parse_text_color("W/W"));
  S().frame(3, 60, 7, 78, true, kit::parse_text_color("N/W"));
  S().write_text(5, 62, "Caja", kit::parse_text_color("N/W"));
  EXPECT_EQ(ascii(5, 33, 14), "Resumen-Ventas");
  ASSERT_TRUE(S().save_png(png_path("grafv1_zqcaja.png")));
}

}  // namespace

namespace {

TEST(TextPainters, AxboxIsANonModalBoxOverTheTextRectangleKeptForItsOwner) {
  xb::declare_public("TITCUENTA", Value::str(" Clientes "), true);
  xb::release_var("TRATIT");
  S().clear();
  xb::call_function("ZQCAJAPV");
  EXPECT_EQ(ascii(5, 36, 8), "Clientes");
  auto box = ui::box_of(xb::get_var("ODLGAXBOX"));
  ASSERT_TRUE(box && box->is_open());
  EXPECT_EQ(box->dialog->resource(), "ZQAXBOX");
  EXPECT_EQ(box->dialog->title(), "Clientes");
  const kit::Rect r = box->dialog->geometry();
  EXPECT_GT(r.w, r.h);  // 79 columns by 4 rows
  EXPECT_TRUE(box->dialog->save_png(png_path("zqaxbox.png")));
  xb::eval("ODLGAXBOX:End()");
  EXPECT_FALSE(box->is_open());
}

}  // namespace

namespace {

// The list of a chart as the table browse would show it; the browse here
// only notes the work table's lines and the screen behind them.
struct BrowseSeen {
  static inline std::vector<std::string> lines;
  static inline std::string scale_row, title_row, first_bar_row;
  static void look() {
    dbf::WorkArea* w = dbf::workareas().current();
    for (w->go_top(); !w->eof(); w->skip(1)) lines.push_back(xb::rtrim_text(w->get(0).s()));
    w->go_top();
    scale_row = ascii(21, 0, 80);
    title_row = ascii(23, 0, 80);
    first_bar_row = ascii(1, 0, 80);
  }
  // The select-a-row browse the bars are listed in: the program's own when
  // it is registered (looked at while it shows), else a stand-in.
  kit::ScriptedUser user;
  BrowseSeen() {
    lines.clear();
    xb::register_function("EDITOR", [](xb::Args&) {
      look();
      return Value();
    });
    user.on("EDITOR").call([](kit::WindowView&) { look(); }).press("Seleccionar");
  }
};

class HorizontalBars : public companytest::CompanyTest {};

TEST_F(HorizontalBars, BarsScaleFromTheSmallestToTheLargestAndLeaveNothingBehind) {
  dbf::Table::create("GRAFBAR.DBF", {{"LEGENDA", 'C', 20, 0, 0}, {"VALOR", 'N', 10, 0, 0}});
  {
    auto t = dbf::Table::open("GRAFBAR.DBF", false, false);
    for (auto [legend, value] : {std::pair{"Bogotá Norte", 100.0}, {"Cali", 35.0}, {"Medellín", 230.0}}) {
      std::string rec = t->blank_record();
      dbf::encode_field(t->fields()[0], rec.data(), Value::str(legend));
      dbf::encode_field(t->fields()[1], rec.data(), Value::num(value));
      t->append(rec);
    }
  }
  S().clear();
  S().write_text(10, 10, "antes", {});
  const int mine = dbf::workareas().selected();
  BrowseSeen seen;
  xb::call_function("GRAFHOR1", {Value(), Value::str("Ventas por sede")});
  const std::string shade(1, '\xB0');
  auto bar = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += shade;
    return s;
  };
  // (value - 35) / 195 * 65 + 1 shades.
  EXPECT_EQ(BrowseSeen::lines, (std::vector<std::string>{"Bogotá  " + bar(22) + " 100", "Cali    " + bar(1) + "  35",
                                                         ("Medellí " + bar(66) + " 230").substr(0, 77)}));
  EXPECT_EQ(BrowseSeen::scale_row.substr(5, 5), "   35");
  EXPECT_EQ(BrowseSeen::scale_row.substr(39, 5), "  195");
  EXPECT_EQ(BrowseSeen::scale_row.substr(70, 5), "  230");
  EXPECT_NE(BrowseSeen::title_row.find("Ventas por sede"), std::string::npos);
  EXPECT_EQ(BrowseSeen::first_bar_row.substr(1, 8), "Bogot?  ");
  // The screen, the work areas and the folder are as before.
  EXPECT_EQ(ascii(10, 10, 5), "antes");
  EXPECT_EQ(dbf::workareas().selected(), mine);
  EXPECT_TRUE(dbf::workareas().used_areas().empty());
  EXPECT_FALSE(std::filesystem::exists(common::bar_work_table()));
}

TEST_F(HorizontalBars, AMissingParameterTableIsSaidAndNothingDrawn) {
  S().clear();
  kit::stuff_key(kit::K_ENTER);  // cuts the notice short
  common::GRAFHOR1("NOHAY.DBF", "");
  EXPECT_EQ(ascii(23, 10, 5), "     ");
  EXPECT_EQ(ascii(0, 0, 1), " ");
}

}  // namespace

namespace {

class OlderScreens : public companytest::CompanyTest {};

TEST_F(OlderScreens, BackgroundCursorLineProgressAndAlertBox) {
  S().clear();
  xb::declare_public("G_CARFON", Value::str("\xB1"), true);
  xb::declare_public("G_COLFRE", Value::str("W"), true);
  xb::declare_public("G_COLFON", Value::str("B"), true);
  xb::call_function("LLENAR");
  EXPECT_EQ(ascii(4, 0, 1), " ");
  EXPECT_EQ(S().cell(5, 0).color, kit::parse_text_color("W/B"));
  EXPECT_EQ(S().cell(22, 79).color, kit::parse_text_color("W/B"));
  EXPECT_EQ(S().cell(23, 0).color, kit::parse_text_color("W/N"));

  // The cursor line moves with the command; outside banks the item's name shows.
  dbf::Table::create("items.dbf", {{"CODIGO", 'C', 10, 0, 0}, {"NOMBRE", 'C', 40, 0, 0}});
  dbf::Table::create("linea.dbf", {{"NO_PARTE", 'C', 10, 0, 0}});
  dbf::OpenOptions o;
  o.new_area = true;
  o.shared = false;
  dbf::WorkArea& items = dbf::workareas().open("items.dbf", "DFAINV", o);
  EXPECT_TRUE(items.append_blank());
  items.put(0, Value::str("A-1"));
  items.put(1, Value::str("TORNILLO HEXAGONAL GALVANIZADO DE 3/8"));
  items.commit();
  items.order_create("items.cdx", "CODIGO", "CODIGO", "", false);
  items.set_order(1);
  dbf::WorkArea& line = dbf::workareas().open("linea.dbf", "LINEA", o);
  EXPECT_TRUE(line.append_blank());
  line.put(0, Value::str("A-1"));
  line.commit();
  struct Case {
    int menu;
    const char* area;
    int line_after;
    const char* shown;
  } cases[] = {{1, "INV", 11, "TORNILLO HEXAGONAL GALV"}, {6, "INV", 9, "TORNILLO HEXAGONAL GALV"},
               {5, "BAN", 11, "                       "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    S().clear();
    xb::declare_public("CONTLIN", Value::integer(10), true);
    xb::declare_public("MENUH", Value::integer(c.menu), true);
    xb::declare_public("G_APL", Value::str(c.area), true);
    xb::call_function("ZQMOVER");
    EXPECT_EQ(xb::get_var("CONTLIN").n(), c.line_after);
    EXPECT_EQ(ascii(21, 12, 23), c.shown);
  }

  // The index gauge follows the record pointer of the current table.
  dbf::workareas().select(items.number());
  items.go_top();
  EXPECT_TRUE(xb::call_function("METROINDEX").l());
  EXPECT_EQ(ascii(15, 36, 5), "100 %");

  // An alert box too wide for the screen is said first (the first Enter
  // answers that message, the second ends the box); afterwards the screen
  // is as it was.
  S().clear();
  S().write_text(10, 10, "debajo", {});
  kit::ScriptedUser user;
  kit::stuff_key(kit::K_ENTER);
  kit::stuff_key(kit::K_ENTER);
  xb::call_function("MIALERT", {xb::eval("{'Línea corta', REPLICATE('x', 60)}"), Value(), Value::integer(8),
                                Value::integer(30)});
  EXPECT_NE(user.transcript().find("Texto excede los 70 caracteres; o las coordenadas no corresponden."),
            std::string::npos)
      << user.transcript();
  EXPECT_EQ(ascii(10, 10, 6), "debajo");
  EXPECT_EQ(ascii(8, 30, 1), " ");
}

}  // namespace
