// Registering a purchase on the sample company: the header written field by
// field with totals worked out from the lines, the lines with the
// document's number and their share of the other charges, the counter
// following a typed number, the number memory file, the supplier price
// history; a return stored negative without moving the counter; a total of
// 0 not registered; a changed purchase replacing its rows; the order lines
// it received; a save cut by a full disk or a kill at any write leaving
// wholly the old state or wholly the new one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "counters/doc_counters.h"
#include "dbf/workareas.h"
#include "inventory/item_folder.h"
#include "inventory/item_tables.h"
#include "kit/scripted_user.h"
#include "purchases/number_check.h"
#include "purchases/order_take.h"
#include "purchases/purchase_document.h"
#include "purchases/purchase_finish.h"
#include "purchases/purchase_picker.h"
#include "purchases/purchase_tables.h"
#include "purchases/purchase_save.h"
#include "save_cut.h"
#include "table_rows.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

using purchasetest::kSupplier;
using purchasetest::Line;
using Rows = tablerows::Rows;

// Fixture for the save tests: the document, summary and work table come from PurchaseDocumentTest,
// and the helpers below read the company tables under PRUEBA back from disk as sorted strings, so
// each test compares what the save wrote and not the work areas' state.
class PurchaseSave : public purchasetest::PurchaseDocumentTest {
 protected:
  void SetUp() override {
    PurchaseDocumentTest::SetUp();
    // Each test here has FLETE01 in the item master as a charge item, so a line of it keeps its
    // own cost while the summary's other charges are spread over the goods lines.
    add_charge_item("FLETE01");
  }

  // Appends to the master already open as DFAINV; the location starting with "+" is what marks it
  // a charge item. The commit and unlock_all come before any save, which opens the master itself.
  void add_charge_item(const char* code) {
    dbf::WorkArea& m = *dbf::workareas().area_with_alias("DFAINV");
    ASSERT_TRUE(m.append_blank());
    m.put(m.field_index("NO_PARTE"), Value::str(code));
    m.put(m.field_index("UBIC_FIS"), Value::str("+FLETES"));
    m.commit();
    m.unlock_all();
  }

  // Files are named relative to PRUEBA; the rows come from tablerows::live_rows on the file path,
  // not from an open work area.
  Rows rows_of(const std::string& file) { return tablerows::live_rows(folder.file("PRUEBA/" + file)); }

  // "KIND NUMBER ITEM QUANTITY COST" of each pending line, sorted.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    // Pending lines of every purchase in the table, not only of the one saved, so a test sees that
    // other purchases' lines are left alone.
    for (auto& r : rows_of("ZQPDTGIN.DBF"))
      out.push_back(r["TIPO"] + " " + r["NUMERO"] + " " + r["NO_PARTE"] + " " + r["CANTIDAD"] + " " + r["COSTO_TOT"]);
    // Sorted so the comparison does not depend on the order in which the save appended or rewrote
    // records.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> headers() {
    std::vector<std::string> out;
    // One "KIND NUMBER TOTAL_CMP" string per pending header, sorted for the same reason as the
    // lines.
    for (auto& r : rows_of("ZQPDTCMP.DBF")) out.push_back(r["TIPO"] + " " + r["NUMERO"] + " " + r["TOTAL_CMP"]);
    std::sort(out.begin(), out.end());
    return out;
  }
  // "SUPPLIER ITEM KIND NUMBER QUANTITY UNIT-COST" of each price row, sorted.
  std::vector<std::string> prices() {
    std::vector<std::string> out;
    // The price table names its kind field TIP, not TIPO as the lines and headers do.
    for (auto& r : rows_of("ZQPREPRV.DBF"))
      out.push_back(r["PROV_CLI"] + " " + r["NO_PARTE"] + " " + r["TIP"] + " " + r["NUMERO"] + " " + r["CANTIDAD"] +
                    " " + r["COSTO_UNI"]);
    std::sort(out.begin(), out.end());
    return out;
  }

  // The number the save wrote to NUMCMP.MEM; the tests expect "" where the save writes no memory
  // file, as for a purchase without lines or a changed one.
  std::string memory_number() { return tablerows::remembered_number(folder.file("PRUEBA/NUMCMP.MEM")); }

  // Appends rows {field: value} to a company table.
  void append(const char* file, const std::vector<std::map<std::string, Value>>& rows) {
    dbf::WorkAreas& w = dbf::workareas();
    // The selected area is kept and put back at the end, so filling a table does not change which
    // area the code under test finds selected.
    const int previous = w.selected();
    w.select(0);
    dbf::WorkArea& t = w.open(folder.file(std::string("PRUEBA/") + file), "FILL", {true, false, false});
    for (const auto& row : rows) {
      // An ASSERT in a void helper returns only from the helper; the calling test goes on with
      // fewer rows and fails later on its own checks.
      ASSERT_TRUE(t.append_blank(false));
      for (const auto& [field, v] : row) t.put(t.field_index(field), v);
    }
    // Committed and closed before returning, so the rows are on disk before the save opens the
    // same table under its own alias.
    t.commit();
    w.close(t.number());
    w.select(previous);
  }

  // A purchase already pending: its lines and header.
  void stored(const char* kind, const char* number, const std::vector<Line>& ls) {
    // Each Line becomes one pending line row; its VAT class is not stored here.
    std::vector<std::map<std::string, Value>> rows;
    for (const Line& l : ls)
      rows.push_back({{"TIPO", Value::str(kind)},
                      {"NUMERO", Value::str(number)},
                      {"NO_PARTE", Value::str(l.item)},
                      {"CANTIDAD", Value::num(l.quantity, 14, 2)},
                      {"COSTO_TOT", Value::num(l.cost, 16, 2)}});
    append("ZQPDTGIN.DBF", rows);
    // The header's TOTAL_CMP is 100 whatever the lines add up to, which is why an untouched
    // purchase shows "100.00" in headers().
    append("ZQPDTCMP.DBF", {{{"TIPO", Value::str(kind)}, {"NUMERO", Value::str(number)},
                             {"TOTAL_CMP", Value::num(100, 16, 2)}}});
  }

};

// Charges 1000 spread over goods 4000 (A001 3000, A002 1000; FLETE01 is a charge item and takes
// none): A001 3000 + 750 = 3750, A002 1000 + 250 = 1250.
TEST_F(PurchaseSave, ACreditPurchaseKeepsItsTypedNumberSpreadsTheChargesAndKeepsThePrices) {
  summary(1000, 0);
  buffer({{"A001", "A", 3, 3000}, {"A002", "B", 1, 1000}, {"FLETE01", "", 1, 500}});
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  // INICIDOC(6) gives the counter's next number; after a save of the typed 00000120 it is
  // 00000121, so the counter follows the typed number.
  EXPECT_EQ(common::INICIDOC(6), "00000121");
  EXPECT_EQ(memory_number(), "00000120");
  EXPECT_EQ(xb::get_var("XNUMERO").s(), "00000120");

  EXPECT_EQ(lines(), (std::vector<std::string>{"CC 00000120 A001 3.00 3750.00", "CC 00000120 A002 1.00 1250.00",
                                               "CC 00000120 FLETE01 1.00 500.00"}));
  // Exactly one header, since the fixture starts with no pending headers.
  const Rows h = rows_of("ZQPDTCMP.DBF");
  ASSERT_EQ(h.size(), 1u);
  // Goods 4000 + charges 1000; VAT 16 % of 3750 and 10 % of 1250.
  const std::map<std::string, std::string> want = {
      {"TIPO", "CC"},         {"NUMERO", "00000120"},   {"EMISION", "20260301"}, {"VENCE", "20260415"},
      {"CTA_CXP", "2.2.05.01"}, {"PROVEEDOR", kSupplier}, {"TOTAL_CMP", "5725.00"}, {"TOT_A", "600.00"},
      {"TOT_B", "125.00"},    {"RECARGO", "1"},         {"IBASE_A", "3750.00"},  {"IBASE_B", "1250.00"},
      {"CTA_COMPRA", "5.1.10"}, {"DP_COMPRA", "D01"},   {"TIPO_DOC", "45"},      {"NUM_DOC", "15-04-2026"},
      {"TOTCARGO", "1000.00"}, {"CONSUMO", "0.00"},     {"BODEGA", "01"}};
  // TOTAL_CMP 5725 = bases 3750 + 1250 plus VAT 600 (16 % of 3750) and 125 (10 % of 1250, class
  // B); FLETE01's 500 is not in it. Dates are stored as YYYYMMDD.
  for (const auto& [field, value] : want) EXPECT_EQ(h[0].at(field), value) << field;

  // Unit cost is the stored line cost over its quantity after the spread: 3750 / 3 = 1250, 1250 /
  // 1 = 1250, and FLETE01 500 / 1 = 500.
  EXPECT_EQ(prices(), (std::vector<std::string>{std::string(kSupplier) + " A001 CC 00000120 3.00 1250.00",
                                                std::string(kSupplier) + " A002 CC 00000120 1.00 1250.00",
                                                std::string(kSupplier) + " FLETE01 CC 00000120 1.00 500.00"}));
  // Every line gets the emission date, 01-03-2026, as its transaction date.
  for (auto& r : rows_of("ZQPDTGIN.DBF")) EXPECT_EQ(r["FECHA_TRA"], "20260301");
}

// CD is a return: its lines are stored negative and the counter is not moved.
TEST_F(PurchaseSave, AReturnIsStoredNegativeAndLeavesTheCounter) {
  document("CD", "DV000017");
  // Typed either way, a return goes in negative.
  buffer({{"A001", "A", -2, -2000}, {"A002", "A", 1, 1000}});
  const std::string counter = common::INICIDOC(6);
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  EXPECT_EQ(common::INICIDOC(6), counter);
  EXPECT_EQ(lines(), (std::vector<std::string>{"CD DV000017 A001 -2.00 -2000.00", "CD DV000017 A002 -1.00 -1000.00"}));
  EXPECT_EQ(headers(), (std::vector<std::string>{"CD DV000017 -3480.00"}));
}

TEST_F(PurchaseSave, APurchaseWithoutLinesIsNotRegistered) {
  // An empty work table: the save returns false with one message and writes nothing anywhere.
  buffer({});
  const std::string counter = common::INICIDOC(6);
  EXPECT_FALSE(save());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("no tiene líneas: no se registra"), std::string::npos) << messages[0];
  EXPECT_TRUE(lines().empty());
  EXPECT_TRUE(headers().empty());
  EXPECT_TRUE(prices().empty());
  EXPECT_EQ(common::INICIDOC(6), counter);
  // No memory file is written either, so the read number is "".
  EXPECT_EQ(memory_number(), "");
}

// Goods received free: the purchase is stored whole, header and lines.
TEST_F(PurchaseSave, APurchaseOfTotalZeroIsStoredWhole) {
  // A line with cost 0: the header is written with TOTAL_CMP 0.00 next to its one line.
  buffer({{"A001", "A", 1, 0}});
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  EXPECT_EQ(lines().size(), 1u);
  ASSERT_EQ(headers().size(), 1u);
  EXPECT_NE(headers()[0].find(" 0.00"), std::string::npos) << headers()[0];
}

TEST_F(PurchaseSave, AChangedPurchaseReplacesItsRowsAndKeepsItsNumber) {
  // Two pending purchases; only 00000050 is reopened, and 00000051 must come out untouched.
  stored("CC", "00000050", {{"A001", "A", 1, 10}, {"A002", "A", 1, 20}});
  stored("CC", "00000051", {{"A003", "A", 1, 30}});
  document("CC", "00000050");
  // MODIFICA with VTIPO/VNUMERO names the purchase whose rows the save replaces.
  xb::declare_public("MODIFICA", Value::logical(true), true);
  xb::declare_public("VTIPO", Value::str("CC"), true);
  xb::declare_public("VNUMERO", Value::str("00000050"), true);
  // The new lines replace A001 10 and A002 20: A001 100 and A009 900, with no charges to spread.
  buffer({{"A001", "A", 1, 100}, {"A009", "A", 2, 900}});
  const std::string counter = common::INICIDOC(6);
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  // A changed purchase keeps its number: the counter does not move and no memory file is written.
  EXPECT_EQ(common::INICIDOC(6), counter);
  EXPECT_EQ(memory_number(), "");
  EXPECT_EQ(lines(), (std::vector<std::string>{"CC 00000050 A001 1.00 100.00", "CC 00000050 A009 2.00 900.00",
                                               "CC 00000051 A003 1.00 30.00"}));
  // 00000050's header is rewritten to goods 1000 plus 16 % VAT = 1160; 00000051 keeps its 100.
  EXPECT_EQ(headers(), (std::vector<std::string>{"CC 00000050 1160.00", "CC 00000051 100.00"}));
}

TEST_F(PurchaseSave, ThePriceHistoryKeepsOneRowPerSupplierAndItem) {
  // Two price rows of A001: one of the purchase's supplier, with EMPRESA set, and one of supplier
  // 00088 that the save must not touch.
  append("ZQPREPRV.DBF", {{{"PROV_CLI", Value::str(kSupplier)},
                           {"NO_PARTE", Value::str("A001")},
                           {"EMPRESA", Value::str("Proveedor de siempre")},
                           {"TIP", Value::str("CC")},
                           {"NUMERO", Value::str("00000007")},
                           {"COSTO_UNI", Value::num(900, 16, 2)}},
                          {{"PROV_CLI", Value::str("00088")},
                           {"NO_PARTE", Value::str("A001")},
                           {"TIP", Value::str("CC")},
                           {"NUMERO", Value::str("00000003")},
                           {"COSTO_UNI", Value::num(800, 16, 2)}}});
  // The last line of an item is its last price.
  buffer({{"A001", "A", 2, 2000}, {"A001", "A", 4, 4400}});
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  // The supplier's row is rewritten, not doubled, with the last A001 line: quantity 4, unit 4400 /
  // 4 = 1100. The 00088 row shows quantity 0.00 because its CANTIDAD was never filled.
  EXPECT_EQ(prices(), (std::vector<std::string>{"00077 A001 CC 00000120 4.00 1100.00", "00088 A001 CC 00000003 0.00 800.00"}));
  for (auto& r : rows_of("ZQPREPRV.DBF")) {
    if (r["PROV_CLI"] == kSupplier) {
      // Rewriting the row keeps fields the save does not set, such as EMPRESA.
      EXPECT_EQ(r["EMPRESA"], "Proveedor de siempre");
    }
  }
}

TEST_F(PurchaseSave, OrdersTakeCounterSevenAndKeepNoPrices) {
  // An order: PEDIDO set, kind "cc" and no number typed, so the number comes from counter 7.
  document("cc", "");
  xb::declare_public("PEDIDO", Value::logical(true), true);
  // Orders remember their number in NUMPCMP.MEM, the file XFNUMDOC names.
  xb::declare_public("XFNUMDOC", Value::str("PRUEBA\\NUMPCMP.MEM"), true);
  buffer({{"A001", "A", 10, 10000}});
  const std::string counter = common::INICIDOC(7);
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  // The order takes the counter's current value: 10000 of goods plus 16 % VAT = 11600.
  EXPECT_EQ(headers(), (std::vector<std::string>{"cc " + counter + " 11600.00"}));
  // The counter moves to the number after the one taken.
  EXPECT_EQ(common::INICIDOC(7), *common::next_number(counter));
  // An order writes no price rows.
  EXPECT_TRUE(prices().empty());
  EXPECT_TRUE(std::filesystem::exists(folder.file("PRUEBA/NUMPCMP.MEM")));
}

// A counter set back gives an order the number of a posted order, then of
// a pending one: the order is not registered (its lines would join the
// other's) and the counter stays.
TEST_F(PurchaseSave, AnOrderWhoseCounterGivesATakenNumberIsNotRegistered) {
  document("cc", "");
  xb::declare_public("PEDIDO", Value::logical(true), true);
  xb::declare_public("XFNUMDOC", Value::str("PRUEBA\\NUMPCMP.MEM"), true);
  // The number counter 7 will give, which the test makes taken before saving.
  const std::string counter = common::INICIDOC(7);
  // TRACMP holds posted purchases and orders; a row cc with the counter's number there makes the
  // number taken.
  ASSERT_TRUE(purchases::open_purchase_history());
  dbf::WorkArea& posted = *dbf::workareas().area_with_alias("TRACMP");
  ASSERT_TRUE(posted.append_blank(false));
  posted.put(posted.field_index("TIPO"), Value::str("cc"));
  posted.put(posted.field_index("NUMERO"), Value::str(counter));
  posted.commit();
  // First pass: the number is taken by the posted order; second pass: by a pending one whose
  // header is appended without updating the index bags.
  for (const bool pending : {false, true}) {
    SCOPED_TRACE(pending ? "pending" : "posted");
    if (pending) {
      // The posted order goes; a pending one takes the number.
      posted.delete_record();
      posted.commit();
      stored("cc", counter.c_str(), {{"A009", "A", 1, 100}});
      // Appended without the headers' bags: they go, the save reads the table.
      for (const char* bag : {"PRUEBA/ZQPDCPX1.CDX", "PRUEBA/ZQPDCPX2.CDX"}) std::filesystem::remove(folder.file(bag));
    }
    // Each pass has a fresh work table with the same A001 line of 10.
    buffer({{"A001", "A", 10, 10000}});
    // Refused with one failure that names the number and says another cc order has it.
    EXPECT_FALSE(save());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("da el número " + xb::alltrim_text(counter) + ", que ya tiene otro pedido cc"),
              std::string::npos)
        << failures[0];
    // The counter stays where it was, so the number is not used up by a refused order.
    EXPECT_EQ(common::INICIDOC(7), counter);
    // On the pending pass the only header is the one the test appended, with its total 100.
    EXPECT_EQ(headers(), pending ? std::vector<std::string>{"cc " + counter + " 100.00"} : std::vector<std::string>{});
    // None of the refused order's lines reach the pending lines table.
    for (auto& r : rows_of("ZQPDTGIN.DBF")) EXPECT_NE(r["NO_PARTE"], "A001");
  }
}

TEST_F(PurchaseSave, AReceivedOrderLineGrowsItsSuppliedQuantity) {
  // Order lines: A001 10 with 4 received; A002 5.
  append("ZQTRAPED.DBF", {{{"PROV_CLI", Value::str(kSupplier)},
                           {"NO_PARTE", Value::str("A001")},
                           {"TIPO", Value::str("cc")},
                           {"NUMERO", Value::str("00000009")},
                           {"CANTIDAD", Value::num(10, 14, 2)},
                           {"COSTO_TOT", Value::num(5000, 16, 2)},
                           {"SUPLIDO", Value::num(4, 14, 2)}},
                          {{"PROV_CLI", Value::str(kSupplier)},
                           {"NO_PARTE", Value::str("A002")},
                           {"TIPO", Value::str("cc")},
                           {"NUMERO", Value::str("00000009")},
                           {"CANTIDAD", Value::num(5, 14, 2)}}});
  buffer({{"A001", "A", 6, 3600}, {"A003", "A", 1, 100}});
  // Work line 1 took order line 1; work line 2 claims order line 2 of
  // another item.
  xb::declare_public("LISTA_PEDIDO", Value::str("$0000001$0000001$0000002$0000002"), true);
  // The save moves SUPLIDO only on order lines whose item matches the work line that claims them.
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  const Rows orders = rows_of("ZQTRAPED.DBF");
  ASSERT_EQ(orders.size(), 2u);
  // 4 already received + 6 = 10.00; the A002 line stays at 0.00 as A003 does not match it.
  EXPECT_EQ(orders[0].at("SUPLIDO"), "10.00");
  EXPECT_EQ(orders[1].at("SUPLIDO"), "0.00");
  // The received line is marked and keeps the cost billed.
  std::map<std::string, std::string> marks;
  for (auto& r : rows_of("ZQPDTGIN.DBF")) marks[r["NO_PARTE"]] = r["MARCA"] + " " + r["COSTO_TOT"];
  // The line that received an order is marked T and keeps the 3600 billed, not the order's cost.
  EXPECT_EQ(marks["A001"], "T 3600.00");
  EXPECT_EQ(marks["A003"], "F 100.00");
}

// F7 in the purchase: the supplier's purchase order line of 10 with 4
// received is taken for the 6 still open (its sales order line is not a
// purchase's), and the save of those 6 fills it.
TEST_F(PurchaseSave, F7TakesTheOpenPartOfASupplierOrderAndTheSaveFillsIt) {
  // Two order lines of the supplier: a cc order of A001 10 with 4 received, 5000 of cost, and an
  // fc line of A002, which is not a purchase's and is not offered.
  append("ZQTRAPED.DBF", {{{"PROV_CLI", Value::str(kSupplier)},
                           {"NO_PARTE", Value::str("A001")},
                           {"TIPO", Value::str("cc")},
                           {"NUMERO", Value::str("00000009")},
                           {"CANTIDAD", Value::num(10, 14, 2)},
                           {"COSTO_TOT", Value::num(5000, 16, 2)},
                           {"IVA", Value::str("A")},
                           {"BODEGA", Value::str("01")},
                           {"SUPLIDO", Value::num(4, 14, 2)}},
                          {{"PROV_CLI", Value::str(kSupplier)},
                           {"NO_PARTE", Value::str("A002")},
                           {"TIPO", Value::str("fc")},
                           {"NUMERO", Value::str("00000010")},
                           {"CANTIDAD", Value::num(3, 14, 2)}}});
  buffer({});
  // Variables the order picker reads; they are set here because only the save's variables come
  // from the fixture.
  for (const auto& [name, v] : {std::pair{"XAPL", Value::str("CMP")},
                                {"MENUH", Value::integer(1)},
                                {"YA_HELP", Value::logical(false)},
                                {"LEN_PEDIDO", Value::integer(0)},
                                {"G_APL", Value::str("GES")}})
    xb::declare_public(name, v, true);
  {
    // The scripted user answers the picker: it checks the dialog's title with the supplier, fills
    // control 150 with A001, double-clicks it and accepts.
    kit::ScriptedUser user;
    user.on("PACONTABIL")
        .see(std::string(" Pedidos Pendientes del Proveedor ") + kSupplier)
        .set(150, "A001")
        .double_click(150)
        .press("Aceptar");
    ASSERT_EQ(purchases::take_open_orders(), purchases::OrderTake::Taken);
    // done() is true only when every scripted step was used; report() tells which one was not.
    EXPECT_TRUE(user.done()) << user.report();
  }
  dbf::WorkArea& b = *dbf::workareas().area_with_alias("BUFFER");
  // One work line was added, for the open part of the order: 10 - 4 = 6, at the order's unit cost
  // 500: 6 × 500 = 3000.
  ASSERT_EQ(b.record_count(), 1u);
  b.go_to(1);
  EXPECT_EQ(b.get(b.field_index("CANTIDAD")).n(), 6);
  EXPECT_EQ(b.get(b.field_index("COSTO_TOT")).n(), 3000);
  // The taken order line is recorded in LISTA_PEDIDO, which the save reads to know which order
  // line each work line received.
  EXPECT_EQ(xb::var_text("LISTA_PEDIDO"), "$0000001@0000001");
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  const Rows orders = rows_of("ZQTRAPED.DBF");
  ASSERT_EQ(orders.size(), 2u);
  // Saving the 6 fills the order line to 10; the fc line is left at 0.00.
  EXPECT_EQ(orders[0].at("SUPLIDO"), "10.00");
  EXPECT_EQ(orders[1].at("SUPLIDO"), "0.00");
  const Rows received = rows_of("ZQPDTGIN.DBF");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].at("MARCA"), "T");
  // The received line is marked T and carries the order's number in ORDEN_PROD.
  EXPECT_EQ(received[0].at("ORDEN_PROD"), "00000009");
}

// An order line of 10 with 4 received. A purchase receives the 6 open
// (10); a second purchase that took the same 6 is refused with what is left
// open; the first changed to 7 is refused, to 5 gives 1 back (9); deleted,
// it gives its 5 back (4).
TEST_F(PurchaseSave, AReceptionIsCheckedUnderTheOrderAndMovedByItsDifference) {
  // One order line: A001 10 with 4 received and 6000 of cost, so 600 a unit and 6 still open.
  append("ZQTRAPED.DBF", {{{"PROV_CLI", Value::str(kSupplier)},
                           {"NO_PARTE", Value::str("A001")},
                           {"TIPO", Value::str("cc")},
                           {"NUMERO", Value::str("00000009")},
                           {"CANTIDAD", Value::num(10, 14, 2)},
                           {"COSTO_TOT", Value::num(6000, 16, 2)},
                           {"SUPLIDO", Value::num(4, 14, 2)}}});
  // Read back from disk each time, after the save has closed or rewritten the table.
  auto supplied = [&] { return rows_of("ZQTRAPED.DBF").at(0).at("SUPLIDO"); };
  // The work line of the order: its number, and the mark of one received
  // when the purchase was saved with it.
  auto of_the_order = [](bool received) {
    dbf::WorkArea& b = *dbf::workareas().area_with_alias("BUFFER");
    b.go_to(1);
    b.put(b.field_index("ORDEN_PROD"), Value::str("00000009"));
    b.put(b.field_index("MARCA"), Value::logical(received));
    b.commit();
  };
  buffer({{"A001", "A", 6, 3600}});
  of_the_order(false);
  xb::declare_public("LISTA_PEDIDO", Value::str("$0000001@0000001"), true);
  // The first purchase, 00000120, receives the 6 open: 4 + 6 = 10.
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  EXPECT_EQ(supplied(), "10.00");

  // A second purchase, 00000121, takes the same 6 though nothing is open any more.
  document("CC", "00000121");
  buffer({{"A001", "A", 6, 3600}});
  of_the_order(false);
  messages.clear();
  // Refused with the remaining 0.00 in its message; SUPLIDO and the headers stay as the first save
  // left them.
  EXPECT_FALSE(save());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("La cantidad sobrepasa el pedido remanente (0.00)"), std::string::npos) << messages[0];
  EXPECT_EQ(supplied(), "10.00");
  EXPECT_EQ(headers().size(), 1u);

  const struct {
    double quantity;
    bool saved;
    const char* supplied;
  } changes[] = {{7, false, "10.00"}, {5, true, "9.00"}, {5, true, "9.00"}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.quantity);
    document("CC", "00000120");
    xb::declare_public("MODIFICA", Value::logical(true), true);
    xb::declare_public("VTIPO", Value::str("CC"), true);
    xb::declare_public("VNUMERO", Value::str("00000120"), true);
    xb::declare_public("LISTA_PEDIDO", Value::str(""), true);
    // The received line as the reopened purchase has it.
    buffer({{"A001", "A", c.quantity, 600 * c.quantity}});
    of_the_order(true);
    messages.clear();
    EXPECT_EQ(save(), c.saved) << ::testing::PrintToString(failures) << ::testing::PrintToString(messages);
    EXPECT_EQ(supplied(), c.supplied);
    if (!c.saved) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find("remanente (0.00)"), std::string::npos) << messages[0];
    }
  }

  // The pending tables are opened again before the delete, which works on them.
  ASSERT_TRUE(purchases::reopen_purchase_tables(""));
  // Catches what the delete tells, so a failure message can be shown with the assertion.
  ToldFailures told;
  ASSERT_TRUE(purchases::delete_pending_purchase("CC", "00000120")) << told.all();
  // Deleting the purchase gives back the 5 it received: 9 - 5 = 4.00.
  EXPECT_EQ(supplied(), "4.00");
}

TEST_F(PurchaseSave, AReopenedPurchaseKeepsItsChargesAndTheirWithholdingWithoutSpreadingThemTwice) {
  // As saved: goods of 3,000 and 1,000 carrying charges of 1,000 withheld 20.
  append("ZQPDTGIN.DBF", {{{"TIPO", Value::str("CC")}, {"NUMERO", Value::str("00000050")},
                           {"NO_PARTE", Value::str("A001")}, {"CANTIDAD", Value::num(3, 14, 2)},
                           {"COSTO_TOT", Value::num(3750, 16, 2)}},
                          {{"TIPO", Value::str("CC")}, {"NUMERO", Value::str("00000050")},
                           {"NO_PARTE", Value::str("A002")}, {"CANTIDAD", Value::num(1, 14, 2)},
                           {"COSTO_TOT", Value::num(1250, 16, 2)}}});
  append("ZQPDTCMP.DBF", {{{"TIPO", Value::str("CC")}, {"NUMERO", Value::str("00000050")},
                           {"TOTAL_CMP", Value::num(5800, 16, 2)}, {"TOTCARGO", Value::num(1000, 16, 2)},
                           {"RET_CAR", Value::num(20, 16, 2)}}});
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  // The reopened purchase's header is open under CABEZA and positioned on it, as the routine that
  // restores the charges reads it from there.
  dbf::WorkArea& h = w.open(folder.file("PRUEBA/ZQPDTCMP.DBF"), "CABEZA", {true, true, false});
  h.go_top();
  document("CC", "00000050");
  xb::declare_public("MODIFICA", Value::logical(true), true);
  xb::declare_public("VTIPO", Value::str("CC"), true);
  xb::declare_public("VNUMERO", Value::str("00000050"), true);
  // Charges zeroed in the summary, so the 1000 and 20 checked below can only come from the header.
  summary(0, 0);
  buffer({{"A001", "A", 3, 3750}, {"A002", "A", 1, 1250}});

  // Puts the header's charges and their withholding back into the summary and takes each line's
  // share of the charges out of its cost.
  purchases::restore_saved_charges();
  EXPECT_EQ(xb::get_var("XTOTCARGO").n(), 1000);
  EXPECT_EQ(xb::get_var("XRET_CAR").n(), 20);
  std::vector<double> costs;
  dbf::WorkArea& b = *w.area_with_alias("BUFFER");
  for (b.go_top(); !b.eof(); b.skip(1)) costs.push_back(b.get(b.field_index("COSTO_TOT")).n());
  // 3750 - 750 = 3000 and 1250 - 250 = 1000, so the save below spreads the charges once and not
  // over costs that already hold them.
  EXPECT_EQ(costs, (std::vector<double>{3000, 1000}));

  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  EXPECT_EQ(lines(), (std::vector<std::string>{"CC 00000050 A001 3.00 3750.00", "CC 00000050 A002 1.00 1250.00"}));
  const Rows saved = rows_of("ZQPDTCMP.DBF");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].at("TOTCARGO"), "1000.00");
  EXPECT_EQ(saved[0].at("RET_CAR"), "20.00");
  // Spread again: 3750 and 1250; total 5000 plus 16 % VAT 800 = 5800, as it was before reopening.
  EXPECT_EQ(saved[0].at("TOTAL_CMP"), "5800.00");
}

TEST_F(PurchaseSave, ThePriceRowOfTheCurrentLineByNameIsAppendedOnceThenRewritten) {
  // ACTUBASPREPRV works on the current work line, so its kind and number are set on that record
  // first.
  buffer({{"A001", "A", 4, 4400}});
  dbf::WorkArea& b = *dbf::workareas().area_with_alias("BUFFER");
  b.go_top();
  b.put(b.field_index("TIPO"), Value::str("CC"));
  b.put(b.field_index("NUMERO"), Value::str("00000031"));
  b.commit();
  ASSERT_TRUE(xb::call_function("ACTUBASPREPRV").l()) << ::testing::PrintToString(messages);
  // First call appends the price row: unit 4400 / 4 = 1100.
  EXPECT_EQ(prices(), std::vector<std::string>{"00077 A001 CC 00000031 4.00 1100.00"});
  b.put(b.field_index("NUMERO"), Value::str("00000032"));
  b.put(b.field_index("COSTO_TOT"), Value::num(5000, 16, 2));
  b.commit();
  ASSERT_TRUE(xb::call_function("ACTUBASPREPRV").l()) << ::testing::PrintToString(messages);
  // Second call, with another number and cost 5000, rewrites the same row: 5000 / 4 = 1250.
  EXPECT_EQ(prices(), std::vector<std::string>{"00077 A001 CC 00000032 4.00 1250.00"});
  // Still one record in the price table: the row was rewritten, not appended again.
  EXPECT_EQ(records_of("PRUEBA/ZQPREPRV.DBF"), 1u);
}

TEST_F(PurchaseSave, TheHeadersKindAndNumberBagKnowsTheNewPurchase) {
  // Both bags of the pending headers on disk, the headers not open.
  const std::vector<std::string> bags = {folder.file("PRUEBA/ZQPDCPX1.CDX"), folder.file("PRUEBA/ZQPDCPX2.CDX")};
  // Bag 1 is keyed on NUMERO, bag 2 on TIPO+NUMERO; both are opened once and closed, so they exist
  // on disk but are not open during the save.
  const std::vector<std::string> keys = {"NUMERO", "TIPO+NUMERO"};
  ASSERT_TRUE(inventory::open_table(folder.file("PRUEBA/ZQPDTCMP.DBF"), "CABEZA", bags, keys));
  inventory::close_alias("CABEZA");
  buffer({{"A001", "A", 1, 1000}});
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  ASSERT_TRUE(inventory::open_table(folder.file("PRUEBA/ZQPDTCMP.DBF"), "CABEZA", bags, keys));
  dbf::WorkArea& h = *dbf::workareas().area_with_alias("CABEZA");
  // Order 2 is the TIPO+NUMERO key, so the seek value is kind then number run together.
  h.set_order(2);
  // The seek finds the new header, so the save updated the TIPO+NUMERO bag though the test had it
  // closed.
  EXPECT_TRUE(h.seek(Value::str("CC00000120"), false));
  EXPECT_TRUE(purchases::holds_purchase(h, "CC", "00000120"));
  inventory::close_alias("CABEZA");
}

// A save cut at any write of the company's tables (the disk full, or the
// process killed) leaves, once the next opener settled its record, wholly
// the old state or wholly the new one: lines, headers, price rows, the
// order line received, the counter and the number memory file together.
class PurchaseSaveCut : public PurchaseSave {
 protected:
  // New saves number 00000120 as a fresh purchase; Changed replaces the pending 00000050.
  enum class Doc { New, Changed };
  // Everything a save can write, compared whole: the two states before and after a save must
  // differ only as a full save makes them differ.
  struct State {
    std::vector<std::string> lines, headers, prices, supplied;
    std::string counter, memory;
    // The defaulted equality compares every member, so a half-written state differs from both the
    // old and the new one.
    bool operator==(const State&) const = default;
  };
  // Lets gtest print a State when a comparison fails.
  friend std::ostream& operator<<(std::ostream& o, const State& s) {
    return o << ::testing::PrintToString(s.lines) << ::testing::PrintToString(s.headers)
             << ::testing::PrintToString(s.prices) << ::testing::PrintToString(s.supplied) << " " << s.counter << " "
             << s.memory;
  }

  void start(Doc doc) {
    // Every table is closed so its file can be overwritten by the copy below.
    dbf::workareas().close_all();
    // Fresh copies of the company tables from the build's sample, so each run starts from the same
    // files.
    for (const char* f : {"ZQPDTGIN.DBF", "ZQPDTCMP.DBF", "ZQDOCUM.DBF", "ZQPREPRV.DBF", "ZQTRAPED.DBF"})
      std::filesystem::copy_file(std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/" + f, folder.file("PRUEBA/") + f,
                                 std::filesystem::copy_options::overwrite_existing);
    // The lines' ZQPDTGIN.VTA file, the number memory file and three index bags are removed, so
    // nothing of a previous run is left on disk.
    for (const char* f : {"ZQPDTGIN.VTA", "NUMCMP.MEM", "ZQPDGIX1.CDX", "ZQPDCPX1.CDX", "ZQPREPRX.CDX"})
      std::filesystem::remove(folder.file(std::string("PRUEBA/") + f));
    // Two pending purchases and a price row of A001, so a changed save must replace 00000050's
    // lines and rewrite an existing price row.
    stored("CC", "00000050", {{"A001", "A", 1, 10}, {"A002", "A", 1, 20}});
    stored("CC", "00000051", {{"A003", "A", 1, 30}});
    append("ZQPREPRV.DBF", {{{"PROV_CLI", Value::str(kSupplier)},
                             {"NO_PARTE", Value::str("A001")},
                             {"TIP", Value::str("CC")},
                             {"NUMERO", Value::str("00000050")},
                             {"COSTO_UNI", Value::num(10, 16, 2)}}});
    append("ZQTRAPED.DBF", {{{"PROV_CLI", Value::str(kSupplier)},
                             {"NO_PARTE", Value::str("A009")},
                             {"TIPO", Value::str("cc")},
                             {"CANTIDAD", Value::num(10, 14, 2)},
                             {"SUPLIDO", Value::num(4, 14, 2)}}});
    const bool changing = doc == Doc::Changed;
    document("CC", changing ? "00000050" : "00000120");
    xb::declare_public("MODIFICA", Value::logical(changing), true);
    xb::declare_public("VTIPO", Value::str("CC"), true);
    xb::declare_public("VNUMERO", Value::str(changing ? "00000050" : ""), true);
    xb::declare_public("LISTA_PEDIDO", Value::str("$0000002$0000001"), true);
    // 100 of charges, so the save also spreads charges over the lines.
    summary(100, 0);
    buffer({{"A001", "A", 1, 100}, {"A009", "A", 6, 900}});
  }

  State state() {
    std::vector<std::string> supplied;
    for (auto& r : rows_of("ZQTRAPED.DBF")) supplied.push_back(r["NO_PARTE"] + " " + r["SUPLIDO"]);
    // The counter read is counter 6, the one a purchase moves.
    return {lines(), headers(), prices(), supplied, common::INICIDOC(6), memory_number()};
  }

  // kill chooses a killed process over a full disk; the cut is at writes to the company's tables,
  // with the lines table's path passed, start() setting up before each attempt, state() taking the
  // snapshot and the save run under the cut.
  void run(Doc doc, bool kill) {
    savecut::expect_whole_or_nothing<State>(
        kill, 600, folder.file("PRUEBA/ZQPDTGIN.DBF"), [&] { start(doc); }, [&] { return state(); },
        [] { return purchases::save_purchase_document(); });
  }
};

// A new purchase with the disk full at a write.
TEST_F(PurchaseSaveCut, ANewPurchaseCutByAFullDisk) { run(Doc::New, false); }
// A new purchase with the process killed at a write.
TEST_F(PurchaseSaveCut, ANewPurchaseKilled) { run(Doc::New, true); }
// A changed purchase with the disk full at a write.
TEST_F(PurchaseSaveCut, AChangedPurchaseCutByAFullDisk) { run(Doc::Changed, false); }
// A changed purchase with the process killed at a write.
TEST_F(PurchaseSaveCut, AChangedPurchaseKilled) { run(Doc::Changed, true); }

}  // namespace
