// The pending quantities the stock dialogs add: EXISTEN's net per item over
// both pending tables, EXISTENCIAS's read of one item, and one item's count
// per warehouse, on two small scratch tables.
#include <gtest/gtest.h>

#include "dbf/dbf_test_util.h"
#include "dbf/table.h"
#include "inventory/stock_pending.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

struct Line {
  const char* item;
  const char* kind;
  const char* number;
  double quantity;
  const char* warehouse = "01";
  double bultos = 0;
  bool deleted = false;
};

// The inventory's pending movements, open as PENDIENTE while the voucher
// XTIPO "sa" / XNUMERO "00000007" is edited.
const Line kInventoryLines[] = {
    {"A", "CC", "00000001", 3},                        // a purchase adds
    {"B", "EN", "00000002", 10},                       // an entry adds
    {"B", "SA", "00000007", 6},                        // the edited voucher: left out
    {"B", "SA", "00000003", 4, "01"},                  // a transfer's exit side
    {"B", "EN", "00000003", 4, "02"},                  // and its entry side
    {"C", "EN", "00000004", 8, "01", 0, true},         // deleted: not counted
    {"LONGITEMCODE15X", "SA", "00000005", 1.25},       // a full-width code
};

// The commercial documents' pending lines (ZQPDTGIN).
const Line kCommercialLines[] = {
    {"A", "fc", "00000010", 5},            // a sales order takes away
    {"C", "FD", "00000011", -4},           // a return adds back
    {"B", "FC", "00000012", 2, "01", 1},   // an invoice line from a delivery note
    {"B", "SA", "00000007", 1},            // same kind and number in the other table: left out too
};

class StockPendingTest : public dbftest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    inventory::register_stock_routines();
    make("zqpdtinv.dbf", kInventoryLines);
    make("zqpdtgin.dbf", kCommercialLines);
    xb::declare_public("ZQPDTGIN", Value::str(dir.file("zqpdtgin")), true);
    xb::declare_public("ZQPDTINV", Value::str(dir.file("zqpdtinv")), true);
    xb::declare_public("G_APL", Value::str("INV"), true);
    xb::declare_public("XTIPO", Value::str("sa"), true);
    xb::declare_public("XNUMERO", Value::str("00000007"), true);
    dbf::OpenOptions opt;
    opt.new_area = true;
    pending_ = &dbf::workareas().open(dir.file("zqpdtinv.dbf"), "PENDIENTE", opt);
  }

  template <size_t N>
  void make(const std::string& name, const Line (&lines)[N]) {
    dbf::Table::create(dir.file(name), {{"NO_PARTE", 'C', 15, 0, 0},
                                        {"TIPO", 'C', 2, 0, 0},
                                        {"NUMERO", 'C', 8, 0, 0},
                                        {"CANTIDAD", 'N', 12, 2, 0},
                                        {"BODEGA", 'C', 2, 0, 0},
                                        {"BULTOS", 'N', 5, 0, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(dir.file(name), "MAKE", opt);
    for (const Line& l : lines) append(a, l);
    a.commit();
    dbf::workareas().close(a.number());
  }

  static void append(dbf::WorkArea& a, const Line& l) {
    ASSERT_TRUE(a.append_blank());
    a.put(a.field_index("NO_PARTE"), Value::str(l.item));
    a.put(a.field_index("TIPO"), Value::str(l.kind));
    a.put(a.field_index("NUMERO"), Value::str(l.number));
    a.put(a.field_index("CANTIDAD"), Value::num(l.quantity, 12, 2));
    a.put(a.field_index("BODEGA"), Value::str(l.warehouse));
    a.put(a.field_index("BULTOS"), Value::num(l.bultos, 5, 0));
    if (l.deleted) a.delete_record();
  }

  // The {code, net} rows EXISTEN left in SUMA, codes trimmed.
  static std::vector<std::pair<std::string, double>> suma() {
    std::vector<std::pair<std::string, double>> rows;
    for (const Value& row : xb::get_var("SUMA").a()->items)
      rows.emplace_back(xb::alltrim_text(row.a()->items[0].s()), row.a()->items[1].n());
    return rows;
  }

  dbf::WorkArea* pending_ = nullptr;
};

TEST_F(StockPendingTest, ExistenNetsBothPendingTablesLeavingOutTheEditedDocument) {
  pending_->go_to(2);
  xb::call_function("EXISTEN");

  const std::vector<std::pair<std::string, double>> expected = {
      {"A", -2},                 // purchase 3, sales order 5
      {"B", 10 - 4 + 4 - 2},     // the edited voucher's lines in neither table
      {"LONGITEMCODE15X", -1.25},
      {"C", 4},                  // the deleted entry not counted; the return adds back
  };
  EXPECT_EQ(suma(), expected);
  const auto& auxi = xb::get_var("AUXI").a()->items;
  ASSERT_EQ(auxi.size(), expected.size());
  EXPECT_EQ(auxi[0].s(), "A              ");
  EXPECT_EQ(pending_->recno(), 2u) << "the caller's record is kept";
  EXPECT_EQ(dbf::workareas().find_alias("PENDOTRO"), 0) << "the other table is closed again";

  // EXISTENCIAS: the item's net, or XEXACT untouched when it has none.
  struct Ask {
    const char* item;
    double xexact;
  };
  for (const Ask& ask : {Ask{"A", -2}, Ask{"LONGITEMCODE15X and more", -1.25}, Ask{"Z", 99}}) {
    SCOPED_TRACE(ask.item);
    xb::declare_public("XEXACT", Value::num(99), true);
    xb::declare_public("XNO_PARTE", Value::str(ask.item), true);
    xb::call_function("EXISTENCIAS");
    EXPECT_DOUBLE_EQ(xb::get_var("XEXACT").n(), ask.xexact);
  }
}

TEST_F(StockPendingTest, ExistenCountsALineTheCallerHasNotWrittenYetAndSkipsAMissingTable) {
  append(*pending_, {"D", "EN", "00000020", 7.5});
  xb::declare_public("ZQPDTGIN", Value::str(dir.file("no_such_table")), true);
  xb::call_function("EXISTEN");
  const auto rows = suma();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), (std::pair<std::string, double>{"D", 7.5}));
  EXPECT_EQ(rows.front(), (std::pair<std::string, double>{"A", 3})) << "only the inventory's purchase";
}

TEST_F(StockPendingTest, OneItemPerWarehouse) {
  struct Case {
    const char* what;
    double clavpass;
    const char* edited_number;
    std::vector<inventory::PendingInWarehouse> expected;
  };
  const Case cases[] = {
      // The invoice line of a delivery note is left out in the inventory;
      // the edited voucher's lines in neither table.
      {"voucher dialog", 0, "00000007", {{"01", 10 - 4}, {"02", 4}}},
      // A record card reads no open pending table: only the other one.
      {"product card", 48, "00000099", {{"01", -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    xb::declare_public("CLAVPASS", Value::num(c.clavpass), true);
    xb::declare_public("XNUMERO", Value::str(c.edited_number), true);
    const auto rows = inventory::pending_stock_of_item("B");
    ASSERT_EQ(rows.size(), c.expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].warehouse, c.expected[i].warehouse);
      EXPECT_DOUBLE_EQ(rows[i].quantity, c.expected[i].quantity);
    }
  }

  // Outside the inventory the delivery-note invoice line counts.
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& other = dbf::workareas().open(dir.file("zqpdtgin.dbf"), "OTRA", opt);
  const auto rows = inventory::pending_by_warehouse({pending_, &other}, "B", {"SA", "00000007"}, false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_DOUBLE_EQ(rows[0].quantity, 10 - 4 - 2);
}

}  // namespace
