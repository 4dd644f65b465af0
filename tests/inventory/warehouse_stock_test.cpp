// An item's stock per warehouse in the sample company: the stock table's
// columns plus both pending tables' lines, the quantity to buy and the
// suggested cost, the warehouse choices of a line and the product card's
// helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "dbf/workareas.h"
#include "inventory/item_folder.h"
#include "inventory/item_tables.h"
#include "inventory/line_checks.h"
#include "inventory/product_card.h"
#include "inventory/stock_dialogs.h"
#include "inventory/warehouse_stock.h"
#include "kit/scripted_user.h"
#include "migration/migration.h"
#include "ui/objects.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// A pending line: in the inventory's movements (ZQPDTINV) or the commercial
// documents' lines (ZQPDTGIN).
struct Line {
  // True writes the line to the commercial table (kCommercialPending), false to the inventory's
  // (kInventoryPending); pending() picks the file by it.
  bool commercial;
  const char* item;
  const char* kind;
  const char* number;
  double quantity;
  const char* warehouse;
  // A commercial sales line with a non-zero value here is one the tests expect PONESTOCK to leave
  // out of the count.
  double bultos = 0;
};

// One row of the SUMA array as suma() reads it: warehouse code, right-trimmed name and quantity.
// The defaulted == lets EXPECT_EQ compare whole vectors of rows.
struct Row {
  std::string code, name;
  double quantity;
  bool operator==(const Row&) const = default;
};

// Lets gtest print rows as code|name|quantity when a vector comparison fails.
std::ostream& operator<<(std::ostream& o, const Row& r) { return o << r.code << "|" << r.name << "|" << r.quantity; }

// Paths relative to the test folder; each is turned into a real path through folder.file().
constexpr const char* kInventoryPending = "PRUEBA/ZQPDTINV.DBF";
constexpr const char* kCommercialPending = "PRUEBA/ZQPDTGIN.DBF";
// kStock holds one record per item with a quantity column per warehouse (BOD01, BOD02); kBalances
// holds the item's totals (ENTRA_ACT, COSTO_ACT, ULT_COSTO, PEDACT_VTA).
constexpr const char* kStock = "PRUEBA/ZQDAABOD.01";
constexpr const char* kBalances = "PRUEBA/ZQDAAINV.01";

class WarehouseStockTest : public inventorytest::ItemTest {
 protected:
  // XTIPO and XNUMERO name the document being edited (SA 00000007), whose pending lines PONESTOCK
  // must skip. ZQPDTINV and ZQPDTGIN hold the pending tables' paths for the routines to open.
  void SetUp() override {
    ItemTest::SetUp();
    xb::declare_public("G_APL", Value::str("INV"), true);
    xb::declare_public("CLAVPASS", Value::num(0), true);
    xb::declare_public("ZQPDTINV", Value::str(folder.file(kInventoryPending)), true);
    xb::declare_public("ZQPDTGIN", Value::str(folder.file(kCommercialPending)), true);
    xb::declare_public("XTIPO", Value::str("SA"), true);
    xb::declare_public("XNUMERO", Value::str("00000007"), true);
    xb::declare_public("MNO_PARTE", Value::str("A001"), true);
    // Item A001 (record 1) holds 7 in warehouse 01 and 3 in 02.
    put_number(kStock, 1, "BOD01", 7);
    put_number(kStock, 1, "BOD02", 3);
    open_items();
  }

  // Both pending tables made anew with `lines`; the inventory's open as
  // PENDIENTE, as the voucher leaves it.
  void pending(const std::vector<Line>& lines) {
    // The PENDIENTE area from an earlier call still holds the inventory file, so it is closed
    // before that file is removed and made again.
    inventory::close_alias("PENDIENTE");
    for (const char* file : {kInventoryPending, kCommercialPending}) {
      std::filesystem::remove(folder.file(file));
      // Both tables are recreated empty from the same structure file, so the field names written
      // below exist in either.
      common::CREA_FIC(Value::str("ZQtrainv.org"), folder.file(file));
    }
    dbf::WorkAreas& W = dbf::workareas();
    // The selected area is kept and restored at the end, so the opens here leave the caller's
    // current area as it was.
    const int previous = W.selected();
    for (const Line& l : lines) {
      // Each line opens its table under the alias LINEA and closes it after the commit, so one
      // alias serves both files in turn.
      dbf::WorkArea& w = W.open(folder.file(l.commercial ? kCommercialPending : kInventoryPending), "LINEA", {true});
      ASSERT_TRUE(w.append_blank());
      w.put(w.field_index("NO_PARTE"), Value::str(l.item));
      w.put(w.field_index("TIPO"), Value::str(l.kind));
      w.put(w.field_index("NUMERO"), Value::str(l.number));
      w.put(w.field_index("CANTIDAD"), Value::num(l.quantity, -1, 2));
      w.put(w.field_index("BODEGA"), Value::str(l.warehouse));
      w.put(w.field_index("BULTOS"), Value::num(l.bultos, -1, 2));
      w.commit();
      W.close(w.number());
    }
    // new_area makes PENDIENTE a fresh area instead of reusing the selected one.
    dbf::OpenOptions opt;
    opt.new_area = true;
    W.open(folder.file(kInventoryPending), "PENDIENTE", opt);
    W.select(previous);
  }

  // SUMA is an array of rows whose first three elements are code, name and quantity; any further
  // element (the card's fourth) is ignored here.
  static std::vector<Row> suma() {
    std::vector<Row> rows;
    for (const Value& r : xb::get_var("SUMA").a()->items)
      rows.push_back({r.a()->items[0].s(), xb::rtrim_text(r.a()->items[1].s()), r.a()->items[2].n()});
    return rows;
  }

  // AUXI lists the warehouse codes as plain strings.
  static std::vector<std::string> auxi() {
    std::vector<std::string> codes;
    for (const Value& c : xb::get_var("AUXI").a()->items) codes.push_back(c.s());
    return codes;
  }
};

TEST_F(WarehouseStockTest, PonestockAddsBothPendingTablesToTheWarehouseColumns) {
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::vector<Row> rows;
  };
  // The SetUp values: 7 in warehouse 01 and 3 in 02, with their names from the warehouses table.
  const Row main{"01", "BODEGA PRINCIPAL", 7}, shop{"02", "PUNTO DE VENTA", 3};
  // Worked cases: a transfer of 4 gives 7-4=3 and 3+4=7; an invoice of 2 from 02 gives 3-2=1, and
  // a return of -1 into 01 gives 7-(-1)=8.
  const Case cases[] = {
      {"the stock columns alone", {}, {main, shop}},
      {"a transfer counts both sides",
       {{false, "A001", "SA", "00000003", 4, "01"}, {false, "A001", "EN", "00000003", 4, "02"}},
       {{"01", "BODEGA PRINCIPAL", 3}, {"02", "PUNTO DE VENTA", 7}}},
      {"a warehouse without a column gets its own row, in code order",
       {{false, "A001", "EN", "00000004", 2.5, "00"}, {false, "A001", "EN", "00000005", 1, "09"}},
       {{"00", "", 2.5}, main, shop, {"09", "", 1}}},
      {"the document being edited is left out, whatever the kind's case",
       {{false, "A001", "sa", "00000007", 5, "01"}, {true, "A001", "SA", "00000007", 1, "02"}},
       {main, shop}},
      {"the other area's pending lines count; a return adds back",
       {{true, "A001", "fc", "00000010", 2, "02"}, {true, "A001", "FD", "00000011", -1, "01"}},
       {{"01", "BODEGA PRINCIPAL", 8}, {"02", "PUNTO DE VENTA", 1}}},
      {"a sales line from a delivery note is not counted in the inventory",
       {{true, "A001", "FC", "00000012", 2, "02", 1}},
       {main, shop}},
      {"other items' lines are not counted",
       {{false, "A002", "EN", "00000013", 9, "01"}, {true, "A0011", "FC", "00000014", 9, "01"}},
       {main, shop}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pending(c.lines);
    // Called by name, as a script would, and it must answer logical true.
    ASSERT_TRUE(xb::call_function("PONESTOCK").l());
    EXPECT_EQ(suma(), c.rows);
    // AUXI keeps only 01 and 02 even when rows for 00 or 09 are added to SUMA.
    EXPECT_EQ(auxi(), (std::vector<std::string>{"01", "02"})) << "only warehouses with a stock column";
  }
}

// Expected numbers: stock 7+3=10, so to buy = 10-10+4 = 4 and cost 933.30/10 = 93.33. A pending
// entry of 20 gives 10-30+4 < 0, kept at 0; a pending exit of 10 gives 10-0+4 = 14 with the last
// cost 95.
TEST_F(WarehouseStockTest, ToBuyAndSuggestedCost) {
  // A001: minimum 10; entries 10, exits 0 worth 933.30; last purchase 95.
  put_number(kBalances, 1, "ENTRA_ACT", 10);
  put_number(kBalances, 1, "COSTO_ACT", 933.30);
  put_number(kBalances, 1, "ULT_COSTO", 95);
  put_number(kBalances, 1, "PEDACT_VTA", 4);
  struct Case {
    const char* what;
    const char* item;
    std::vector<Line> lines;
    bool purchase_screen;
    Value to_buy;
    double cost;
  };
  const Case cases[] = {
      {"no minimum stock: not purchased", "A002", {}, false, Value::str("NP"), 0},
      {"minimum - stock + sales orders", "A001", {}, false, Value::num(4), 93.33},
      {"never below zero", "A001", {{false, "A001", "EN", "00000001", 20, "01"}}, false, Value::num(0), 93.33},
      {"out of stock: the last purchase cost", "A001", {{false, "A001", "SA", "00000002", 10, "01"}}, false,
       Value::num(14), 95},
      {"a purchase screen takes the last cost", "A001", {}, true, Value::num(4), 95},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pending(c.lines);
    xb::set_var("MNO_PARTE", Value::str(c.item));
    // MENUH is declared fresh in each case, so a purchase case does not carry over into the next.
    xb::declare_public("MENUH", Value::num(c.purchase_screen ? 1 : 0), true);
    // The frame lives until the end of the iteration, so only the purchase-screen case runs with
    // ZQGES41 in place.
    std::optional<xb::PrivateFrame> screen;
    if (c.purchase_screen) screen.emplace("ZQGES41");
    inventory::PONESTOCK();
    const Value to_buy = xb::get_var("XDISPON");
    // A text answer (NP) is compared as text; if a number came back instead, the placeholder makes
    // the mismatch show.
    if (c.to_buy.is_str()) {
      EXPECT_EQ(to_buy.is_str() ? to_buy.s() : "(a number)", c.to_buy.s());
    } else {
      ASSERT_TRUE(to_buy.is_num());
      EXPECT_DOUBLE_EQ(to_buy.n(), c.to_buy.n());
    }
    EXPECT_DOUBLE_EQ(xb::get_var("XCOSTO").n(), c.cost);
  }
}

TEST_F(WarehouseStockTest, TheLinesWarehouseFromTheStockRows) {
  pending({});
  // PONESTOCK fills SUMA, the rows MUESTRAEXIST looks the typed warehouse up in.
  inventory::PONESTOCK();
  struct Case {
    const char* what;
    const char* typed;
    std::function<void(kit::ScriptedUser&)> user;  // nullptr: no window expected
    bool accepted;
    const char* warehouse;
    double stock;
  };
  const Case cases[] = {
      {"a warehouse with a row", "02", nullptr, true, "02", 3},
      {"another code: chosen from the list", "05",
       [](kit::ScriptedUser& u) {
         // Choosing row 2 of the list picks warehouse 02, whose stock is 3.
         u.on("MuestraExist").see("Existencias A001").see("Total Existencia Actual: ").see("Por Comprar: ")
             .set(101, "2").keys("{Enter}");
       },
       true, "02", 3},
      {"the list left with Esc", "05",
       [](kit::ScriptedUser& u) {
         u.on("MuestraExist").keys("{Esc}");
         u.on("MSGALERT").see("Bodega inexistente").keys("{Enter}");
       },
       false, "05", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    xb::declare_public("MBODEGA", Value::str(c.typed), true);
    // XEXACT starts at -1, so a refused line shows it untouched, while an accepted one takes the
    // row's quantity.
    xb::declare_public("XEXACT", Value::num(-1), true);
    std::optional<kit::ScriptedUser> user;
    if (c.user) c.user(user.emplace());
    EXPECT_EQ(inventory::MUESTRAEXIST(), c.accepted);
    if (user) {
      EXPECT_TRUE(user->done()) << user->report();
    }
    // gtest builds the message only when the check fails, so messages[0] is read only when
    // messages holds something.
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_EQ(xb::get_var("MBODEGA").s(), c.warehouse);
    EXPECT_DOUBLE_EQ(xb::get_var("XEXACT").n(), c.stock);
  }

  // No warehouses at all: the line is refused.
  xb::declare_public("SUMA", Value::array(std::vector<Value>{}), true);
  messages.clear();
  EXPECT_FALSE(inventory::MUESTRAEXIST());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("No se han definido Bodegas para la Empresa"), std::string::npos);
}

TEST_F(WarehouseStockTest, AWarehouseControlChecksTheCompanysWarehouses) {
  struct Case {
    const char* what;
    const char* typed;
    const char* list_keys;  // on the list "Bodegas"; nullptr: no list expected
    bool accepted;
    const char* after;
    bool told_missing;      // "Bodega inexistente"
  };
  const Case cases[] = {
      {"a warehouse of the company", "01", nullptr, true, "01", false},
      {"an unknown code: chosen from the list", "07", "{Down}{Enter}", true, "02", false},
      {"an empty code left empty", "  ", "{Esc}", false, "  ", false},
      {"Esc gives the typed code back, refused", "07", "{Esc}", false, "07", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    xb::declare_public("MBODENT", Value::str(c.typed), true);
    std::optional<kit::ScriptedUser> user;
    // told_missing is only set in a case that also sets list_keys, so user is engaged when the
    // alert is added on the next line.
    if (c.list_keys) user.emplace().on("MuestraBod").see("Bodegas").keys(c.list_keys);
    if (c.told_missing) user->on("MSGALERT").see("Bodega inexistente").keys("{Enter}");
    // "{Down}{Enter}" moves to the second warehouse in the list, 02; an empty code left with Esc
    // is refused without the alert.
    EXPECT_EQ(xb::call_function("MUESTRABOD", {Value::str("MBODENT")}).l(), c.accepted);
    if (user) {
      EXPECT_TRUE(user->done()) << user->report();
    }
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_EQ(xb::get_var("MBODENT").s(), c.after);
  }

  // Called by name with the control, whose cargo names the variable.
  xb::declare_public("MBODENT", Value::str("02"), true);
  xb::declare_public("MBODEGA", Value::str("77"), true);
  // MBODEGA holds 77, not a company warehouse; the call passes without a scripted list because the
  // control's cargo names MBODENT, which holds 02.
  const Value control = ui::say_object(kit::Say());
  xb::Args cargo = {Value::str("MBODENT")};
  Value ignored;
  ASSERT_TRUE(control.o()->send("_CARGO", cargo, ignored));
  EXPECT_TRUE(xb::call_function("MUESTRABOD", {control}).l());

  // A company without warehouses lets the line through after saying so.
  inventory::close_alias("BOD");
  std::filesystem::remove(folder.file("PRUEBA/ZQBOD.DBF"));
  messages.clear();
  EXPECT_TRUE(inventory::MUESTRABOD("MBODENT"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("No existen Bodegas creadas"), std::string::npos);
}

TEST_F(WarehouseStockTest, TheCardsStockLeavesThePendingTableOutAndKeepsTheCallersRecords) {
  // With this data: the inventory entry of 5 is not counted, the invoice of 2 gives 02 3-2=1, 01
  // stays 7, total 8.
  pending({{false, "A001", "EN", "00000001", 5, "01"}, {true, "A001", "FC", "00000002", 2, "02"}});
  xb::declare_public("CLAVPASS", Value::num(48), true);
  xb::declare_public("MBODEGA", Value::str("01"), true);
  dbf::WorkAreas& W = dbf::workareas();
  dbf::WorkArea* master = W.area_with_alias("DFAINV");
  master->go_top();
  // The master's record and order are noted here and compared after PONESTOCK2 to show it gives
  // them back.
  const int order = master->order();
  W.select(master->number());

  // MBODEGA comes back as blanks and the stock and warehouse tables it opened are closed again, as
  // the checks below require.
  const inventory::ItemStock s = inventory::PONESTOCK2();
  // A record card has no voucher open: only the commercial line counts.
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_DOUBLE_EQ(s.rows[0].quantity, 7);
  EXPECT_DOUBLE_EQ(s.rows[1].quantity, 1);
  EXPECT_DOUBLE_EQ(s.total, 8);
  EXPECT_EQ(xb::get_var("MBODEGA").s(), "  ");
  EXPECT_EQ(xb::get_var("SUMA").a()->items[0].a()->items.size(), 4u) << "the card's rows carry a fourth element";
  EXPECT_EQ(master->recno(), 1u);
  EXPECT_EQ(master->order(), order);
  EXPECT_EQ(W.find_alias("DAABOD"), 0) << "the stock table opened for the count is closed again";
  EXPECT_EQ(W.find_alias("BOD"), 0);
}

TEST_F(WarehouseStockTest, PendingQuantitiesIntoRowsAScriptKeeps) {
  // Row 01 starts at 1 and gains the pending 5, giving 6; warehouse 04 is not in ACODES, so a row
  // and a code are appended.
  pending({{false, "A001", "EN", "00000001", 5, "01"}, {false, "A001", "EN", "00000002", 2, "04"}});
  xb::declare_public("AROWS", Value::array({Value::array({Value::str("01"), Value::str("PRINCIPAL"), Value::num(1), Value::num(0)})}), true);
  xb::declare_public("ACODES", Value::array({Value::str("01")}), true);
  xb::call_function("EXISTEN2", {xb::get_var("AROWS"), xb::get_var("ACODES")});
  // A reference into the shared array: the checks after REVISA read through it and see the array
  // changed in place.
  const auto& rows = xb::get_var("AROWS").a()->items;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_DOUBLE_EQ(rows[0].a()->items[2].n(), 6);
  EXPECT_EQ(rows[1].a()->items[0].s(), "04");
  EXPECT_EQ(rows[1].a()->items.size(), 4u) << "a new row as long as the others";
  EXPECT_EQ(xb::get_var("ACODES").a()->items.size(), 2u);

  // REVISA adds -2 to the 04 row's 2, leaving 0.
  xb::call_function("REVISA", {xb::get_var("AROWS"), Value::str("04"), Value::num(-2)});
  EXPECT_DOUBLE_EQ(rows[1].a()->items[2].n(), 0);
}

TEST_F(WarehouseStockTest, ValidabodegAsksTheStockTableForTheLinesWarehouse) {
  struct Case {
    const char* item;
    const char* warehouse;
    bool has_column;
    bool told;
  };
  // A001 has a BOD02 column but no BOD03; ZZZ has no stock record, the one case expected to say
  // "Hay irregularidades".
  const Case cases[] = {{"A001", "02", true, false}, {"A001", "03", false, false}, {"ZZZ", "01", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.warehouse);
    pending({{false, c.item, "EN", "00000001", 1, c.warehouse}});
    // VALIDABODEG reads the current record of PENDIENTE, so it is placed on the one line.
    dbf::workareas().area_with_alias("PENDIENTE")->go_top();
    messages.clear();
    EXPECT_EQ(inventory::VALIDABODEG(), c.has_column);
    EXPECT_EQ(!messages.empty() && messages[0].find("Hay irregularidades") != std::string::npos, c.told);
  }
}

TEST_F(WarehouseStockTest, BarcodesAndTypedCosts) {
  // Outer blanks are dropped before the barcode match; a code that is not a whole barcode comes
  // back exactly as typed, case kept.
  EXPECT_EQ(inventory::SEEKCDBRR(" 7701234000028 "), "A002");
  EXPECT_EQ(inventory::SEEKCDBRR("770123400002"), "770123400002") << "a barcode is matched whole";
  EXPECT_EQ(inventory::SEEKCDBRR("a001"), "a001");

  struct Case {
    const char* kind;
    double quantity;
    const char* typed;
    bool accepted;
    double cost;  // MCOSTO_TOT afterwards
  };
  // X or * takes the unit cost XCOSTO times the quantity (93.50 x 3 = 280.50); thousands
  // separators are read; 999999999.99 is the largest accepted total, while 1000000000 is refused
  // yet still stored; a quantity adjustment and an exit store 0.
  const Case cases[] = {
      {"EN", 3, "X", true, 280.50},               // unit cost 93.50 times the quantity
      {"EN", 3, "*", true, 280.50},
      {"EN", 3, "1,250.75", true, 1250.75},
      {"AJ", 0, "-500", true, -500},               // a value adjustment
      {"EN", 1, "999999999.99", true, 999999999.99},
      {"EN", 1, "1000000000", false, 1000000000},
      {"AJ", -3, "1000000000", true, 0},           // a quantity adjustment is not valued
      {"SA", 2, "1000000000", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.typed);
    xb::set_var("XTIPO", Value::str(c.kind));
    xb::declare_public("MCANTIDAD", Value::num(c.quantity, -1, 2), true);
    xb::declare_public("XCOSTO", Value::num(93.50, -1, 2), true);
    xb::declare_public("MCOSTO_TOT", Value::num(0, -1, 2), true);
    EXPECT_EQ(inventory::CONVCOS(std::string(c.typed)), c.accepted);
    EXPECT_DOUBLE_EQ(xb::get_var("MCOSTO_TOT").n(), c.cost);
  }
}

TEST_F(WarehouseStockTest, SupplierPurchasesOfTheItem) {
  {
    dbf::WorkAreas& W = dbf::workareas();
    const int previous = W.selected();
    dbf::WorkArea& w = W.open(folder.file("PRUEBA/ZQPREPRV.DBF"), "PRECIOS", {true});
    // Two purchases of A001 from suppliers 00001 and 00002, and one of A002 that PONEPROVDS must
    // skip.
    const std::pair<const char*, const char*> rows[] = {{"A001", "00001"}, {"A002", "00001"}, {"A001", "00002"}};
    for (auto [item, supplier] : rows) {
      ASSERT_TRUE(w.append_blank());
      w.put(w.field_index("NO_PARTE"), Value::str(item));
      w.put(w.field_index("PROV_CLI"), Value::str(supplier));
      w.put(w.field_index("TIP"), Value::str("CC"));
      w.put(w.field_index("NUMERO"), Value::str("00000045"));
      w.put(w.field_index("COSTO_UNI"), Value::num(93.5, -1, 2));
    }
    w.commit();
    W.close(w.number());
    W.select(previous);
  }
  const auto purchases = inventory::PONEPROVDS("A001");
  ASSERT_EQ(purchases.size(), 2u);
  EXPECT_EQ(purchases[0].supplier, "00001");
  EXPECT_EQ(purchases[1].supplier, "00002");
  // The document is the kind followed by the number, CC plus 00000045.
  EXPECT_EQ(purchases[1].document, "CC00000045");
  EXPECT_DOUBLE_EQ(purchases[1].unit_cost, 93.5);
}

}  // namespace
