// The point of sale's price lookup: the in-memory search of the barcode,
// code and name columns (found from the current row on, then from the top,
// never across two rows), and SOLOPRECIOS on the sample company through the
// real list: the ticket's price level, the stock, the search box, the
// choice told back and the caller's tables left as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/test_png.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "inventory/item_folder.h"
#include "inventory/item_tables.h"
#include "kit/scripted_user.h"
#include "pos/price_lookup.h"
#include "pos/price_search.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

// Items stored out of code order, so that the rows' order (by code) is not
// the records' order.
class PriceSearchTable : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zqprices-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    dbf::workareas().close_all();
    const std::string file = dir_ + "/items.dbf";
    dbf::Table::create(file, {{"NO_PARTE", 'C', 15}, {"NOMBRE", 'C', 40}, {"CODBRR", 'C', 20}, {"PRECIO_A", 'N', 14, 2}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(file, "ITEMS", opt);
    dbf::workareas().select(a.number());
    const struct {
      const char *code, *name, *barcode;
    } rows[] = {
        {"C300", "CABLE DUPLEX", "7700000000300"},   // record 1
        {"A100", "ALAMBRE GALVANIZADO", "7700000000100"},  // 2
        {"B200", "BOMBILLO LED", "7700000000200"},   // 3
        {"D400", "DUCHA ELECTRICA", ""},             // 4
        {"E500", "ALAMBRE DULCE", "7700000000500"},  // 5
    };
    for (const auto& r : rows) {
      ASSERT_TRUE(a.append_blank());
      a.put(0, Value::str(r.code));
      a.put(1, Value::str(r.name));
      a.put(2, Value::str(r.barcode));
      a.commit();
      a.unlock_all();
    }
    a.order_create(dir_ + "/items.cdx", "NO_PARTE", "NO_PARTE", "", false);
    a.set_order(1);
  }
  void TearDown() override {
    dbf::workareas().close_all();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  static dbf::WorkArea& area() { return *dbf::workareas().area(dbf::workareas().find_alias("ITEMS")); }
  std::string dir_;
};

TEST_F(PriceSearchTable, FindsTheTextInsideTheChosenColumnFromTheCurrentRowThenFromTheTop) {
  area().go_to(3);
  const pos::PriceSearch search(area(), {"CODBRR", "NO_PARTE", "NOMBRE"});
  EXPECT_EQ(area().recno(), 3u);  // reading the texts moves nothing
  EXPECT_EQ(search.rows(), 5u);
  // Rows by code: A100 (2), B200 (3), C300 (1), D400 (4), E500 (5).
  const struct {
    const char* what;
    size_t column;
    std::string text;
    uint32_t from;
    long limit;
    uint32_t found;
  } cases[] = {
      {"barcode, its tail", 0, "0300", 2, 300000, 1},
      {"part number", 1, "D4", 2, 300000, 4},
      {"name, inside the text", 2, "DUPLEX", 2, 300000, 1},
      {"the current row itself counts", 2, "ALAMBRE", 2, 300000, 2},
      {"from the current row on: the next one down", 2, "ALAMBRE", 3, 300000, 5},
      {"nothing below: from the top", 2, "BOMBILLO", 4, 300000, 3},
      {"the forward pass stops at the limit, the top pass finds it", 2, "DULCE", 3, 2, 5},
      {"not held anywhere", 2, "MARTILLO", 2, 300000, 0},
      {"never across two rows", 2, "GALVANIZADO" + std::string(21, ' ') + "B", 2, 300000, 0},
      {"a record that is no row starts at the top", 1, "00", 99, 300000, 2},
      {"an empty text finds nothing", 2, "", 2, 300000, 0},
      {"a column not searched", 5, "A", 2, 300000, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(search.find(c.column, c.text, c.from, c.limit), c.found) << c.what;
}

// The cells of the row the list stood on when it closed, trimmed, joined
// by "|".
std::string current_row(const std::string& transcript) {
  const size_t at = transcript.find("\"> ");
  if (at == std::string::npos) return {};
  const std::string line = transcript.substr(at + 3, transcript.find('"', at + 3) - at - 3);
  std::string out;
  size_t from = 0;
  while (true) {
    const size_t bar = line.find(" | ", from);
    std::string cell = line.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    out += (out.empty() && from == 0 ? "" : "|") + cell;
    if (bar == std::string::npos) return out;
    from = bar + 3;
  }
}

// The sample company's items, as the point of sale leaves them open: A001
// (record 1) to M001 (record 5); level C prices 400, 260, 800, 460, 900.
class PriceLookup : public inventorytest::ItemTest {
 protected:
  void SetUp() override {
    ItemTest::SetUp();
    open_items();
    xb::declare_public("XMODCLI", Value::str("C"), true);
    xb::declare_public("LCANCSELE", Value::logical(false), true);
    xb::declare_public("SALIDA", Value::str(""), true);
    xb::declare_public("TECLA", Value(), true);
    // A002 (record 2): 12 in, 4.5 out.
    dbf::workareas().close_all();
    put_number("PRUEBA/ZQDAAINV.01", 2, "ENTRA_ACT", 12);
    put_number("PRUEBA/ZQDAAINV.01", 2, "SALID_ACT", 4.5);
  }
};

TEST_F(PriceLookup, TheSearchBoxFindsByBarcodeCodeOrNameAndTheRowShowsTheLevelsPriceAndTheStock) {
  const struct {
    const char* what;
    const char* field;
    const char* typed;
    const char* code;
    const char* row;  // what the list shows of the row found
  } cases[] = {
      {"barcode", "COD.BARRAS", "000028", "A002", "A002|TUERCA HEXAGONAL 1/2|7701234000028|260.00|0.00|A|7.500"},
      {"code", "NO_PARTE", "m0", "M001", "M001|CINTA METRICA 5 M|7701234000042|900.00|0.00|B|20.000"},
      {"name", "NOMBRE", "pala", "D001", "D001|DESTORNILLADOR DE PALA 1/4|7701234000035|460.00|0.00|A|4.000"},
  };
  for (const auto& c : cases) {
    kit::ScriptedUser user;
    user.on("EDITORVS2").set(102, c.field).focus(103).keys(c.typed).focus(101).keys("{Enter}");
    EXPECT_EQ(pos::SOLOPRECIOS(), c.code) << c.what;
    EXPECT_TRUE(user.done()) << c.what << "\n" << user.report();
    EXPECT_EQ(current_row(user.transcript()), c.row) << c.what << "\n" << user.transcript();
  }
}

TEST_F(PriceLookup, LeavingWithoutAChoiceTellsNothingAndTheCallersTablesStayAsTheyWere) {
  ASSERT_TRUE(inventory::open_item_master());
  dbf::WorkAreas& W = dbf::workareas();
  dbf::WorkArea& items = *W.area(W.find_alias("DFAINV"));
  items.set_order(3);  // by name
  items.go_to(4);
  const int caller = W.selected();
  xb::set_key(xb::K_F8, Value::str("F8"));
  for (const char* way : {"Salir", "{Esc}", "{Enter}"}) {
    kit::ScriptedUser user;
    auto& e = user.on("EDITORVS2").call([](kit::WindowView&) {
      EXPECT_TRUE(xb::get_set_key(xb::K_F8).is_nil());  // F8 does not open a second list
    });
    e.set(102, "NOMBRE").focus(103).keys("CINTA");
    if (std::string(way) == "Salir") e.press("Salir");
    else e.focus(101).keys(way);
    const std::string chosen = pos::SOLOPRECIOS();
    EXPECT_TRUE(user.done()) << way << "\n" << user.report();
    EXPECT_EQ(chosen, std::string(way) == "{Enter}" ? "M001" : "") << way;
    EXPECT_EQ(xb::get_var("LCANCSELE").l(), chosen.empty()) << way;
    EXPECT_EQ(W.selected(), caller) << way;
    EXPECT_EQ(items.order(), 3) << way;
    EXPECT_EQ(items.recno(), 4u) << way;
    EXPECT_EQ(xb::get_set_key(xb::K_F8).s(), "F8") << way;
  }
  xb::set_key(xb::K_F8, Value());
}

TEST_F(PriceLookup, WithoutALevelTheTerminalsListIsShownAndByNameTheCodeComesBack) {
  const struct {
    Value ticket, terminal;
    const char* price;  // of A001, the first row
  } cases[] = {
      {Value::str(" "), Value::str("B"), "450.00"},  // no ticket level: the terminal's
      {Value(), Value(), "500.00"},                   // neither: list A
      {Value::str("d"), Value::str("B"), "350.00"},  // the ticket's, upper-cased
  };
  for (const auto& c : cases) {
    xb::set_var("XMODCLI", c.ticket);
    xb::declare_public("LPARMPRBSP", c.terminal, true);
    kit::ScriptedUser user;
    user.on("EDITORVS2").focus(101).keys("{Enter}");
    EXPECT_EQ(xb::call_function("SOLOPRECIOS").s(), "A001");
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(current_row(user.transcript()), std::string("A001|TORNILLO HEXAGONAL 1/2|7701234000011|") + c.price +
                                                  "|0.00|A|0.000")
        << user.transcript();
  }
}

TEST_F(PriceLookup, TheListsLayout) {
  kit::ScriptedUser user;
  user.on("EDITORVS2")
      .check_layout()
      .see("Seleccione un dato")
      .see("Cód. Artículo")
      .see("Precio POS")
      .see("COD.BARRAS")
      .png(commontest::png_path("precios_pos.png"))
      .press("Salir");
  EXPECT_EQ(pos::SOLOPRECIOS(), "");
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace
