// The purchase's line routines on the sample company: the item check takes
// the last cost and refuses an unregistered item only in an order; the
// quantity check refuses 0 and more than the remaining order and turns a
// return's quantity negative; a saved line stores its cost, not a price,
// and a changed line comes back with its unit cost.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "common/variables.h"
#include "dbf/workareas.h"
#include "purchases/purchase_lines.h"
#include "sales/line_entry.h"
#include "sales/line_totals.h"
#include "sales/work_lines_fixture.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

class PurchaseLines : public salestest::WorkLinesTest {
 protected:
  void SetUp() override {
    WorkLinesTest::SetUp();
    for (const auto& [name, v] : std::vector<std::pair<const char*, Value>>{
             {"XTIPO", Value::str("CC")}, {"XPROV_CLI", Value::str("00013")}, {"PEDIDO", Value::logical(false)},
             {"XMARCA", Value::logical(false)}, {"XCOSTO_TOT", Value::num(0)}}) {
      xb::declare_public(name, v, true);
      declared_.push_back(name);
    }
    // A001's last entry cost 280.
    put_number(salestest::kBalances, 1, "ULT_COSTO", 280);
    open_items();
    work_table({});
    purchases::ENCERAVARCMP();
  }

  // The work table's live lines as "ITEM QUANTITY COST PRICE".
  static std::vector<std::string> cost_lines() {
    std::vector<std::string> out;
    dbf::WorkArea& b = *sales::work_lines();
    for (b.go_top(); !b.eof(); b.skip(1)) {
      if (b.deleted()) continue;
      char figures[80];
      std::snprintf(figures, sizeof figures, "%.2f %.2f %.2f", b.get(b.field_index("CANTIDAD")).n(),
                    b.get(b.field_index("COSTO_TOT")).n(), b.get(b.field_index("PRECI_TOT")).n());
      out.push_back(xb::rtrim_text(b.get(b.field_index("NO_PARTE")).s()) + " " + figures);
    }
    return out;
  }
};

TEST_F(PurchaseLines, TheItemCheckProposesTheLastCostAndOnlyAnOrderRefusesAnUnregisteredItem) {
  const struct {
    const char* typed;
    bool order;
    bool taken;
    const char* code;      // XNO_PARTE after the check
    double cost;           // XCOSTO after the check
    const char* told;      // a message, or ""
  } cases[] = {
      {"A001", false, true, "A001", 280, ""},
      {"7701234000028", false, true, "A002", 0, ""},  // A002's barcode; no cost paid yet
      {"ZZ99", false, true, "ZZ99", 0, ""},            // outside the inventory: a purchase takes it
      {"ZZ99", true, false, "ZZ99", 0, "Sólo se pueden hacer pedidos de artículos registrados"},
      {"   ", false, false, "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    messages.clear();
    xb::set_var("PEDIDO", Value::logical(c.order));
    xb::set_var("XCOSTO", Value::num(0, 17, 4));
    xb::set_var("XNO_PARTE", Value::str(c.typed));
    EXPECT_EQ(purchases::TVALCMP(), c.taken);
    EXPECT_EQ(text("XNO_PARTE"), c.code);
    EXPECT_DOUBLE_EQ(num("XCOSTO"), c.cost);
    EXPECT_EQ(warned(c.told), *c.told != '\0');
    if (!*c.told) {
      EXPECT_TRUE(messages.empty()) << messages[0];
    }
  }
  xb::set_var("PEDIDO", Value::logical(false));
  xb::set_var("XNO_PARTE", Value::str("A001"));
  ASSERT_TRUE(purchases::TVALCMP());
  EXPECT_EQ(text("XIVA_ART"), "a");
  EXPECT_EQ(text("XUNIDAD"), "UND");
}

TEST_F(PurchaseLines, TheQuantityCheckRefusesZeroAndMoreThanTheOrderAndReturnsGoNegative) {
  const struct {
    const char* kind;
    double quantity;
    double remaining;  // XPEDIDO
    bool taken;
    double stored;     // XCANTIDAD after the check
    double total;      // XCOSTO_TOT at a unit cost of 250
    const char* told;
  } cases[] = {
      {"CC", 4, sales::kNoOrder, true, 4, 1000, ""},
      {"CC", 0, sales::kNoOrder, false, 0, 0, ""},  // refused without a word
      {"CC", 7, 6, false, 7, 0, "La cantidad sobrepasa el pedido remanente (6.00) de este artículo"},
      {"CC", 6, 6, true, 6, 1500, ""},
      {"CD", 3, sales::kNoOrder, true, -3, -750, ""},
      {"CD", -3, sales::kNoOrder, true, -3, -750, ""},  // typed negative: stays so
      {"CE", 2, sales::kNoOrder, true, 2, 500, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.quantity));
    messages.clear();
    xb::set_var("XTIPO", Value::str(c.kind));
    xb::set_var("XCOSTO", Value::num(250, 17, 4));
    xb::set_var("XCOSTO_TOT", Value::num(0, 17, 2));
    xb::set_var("XPEDIDO", Value::num(c.remaining, 12, 2));
    xb::set_var("XCANTIDAD", Value::num(c.quantity, 14, 2));
    xb::set_last_key(xb::K_ENTER);
    EXPECT_EQ(purchases::TVALCANCMP(), c.taken);
    EXPECT_DOUBLE_EQ(num("XCANTIDAD"), c.stored);
    EXPECT_DOUBLE_EQ(num("XCOSTO_TOT"), c.total);
    if (*c.told) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(c.told), std::string::npos) << messages[0];
    } else {
      EXPECT_TRUE(messages.empty()) << messages[0];
    }
  }
}

TEST_F(PurchaseLines, AReturnsLinesAreStoredNegativeWithTheirCostAndComeBackWithTheirUnitCost) {
  xb::set_var("XTIPO", Value::str("CD"));
  xb::set_var("XNUMERO", Value::str("00000020"));
  for (const auto& [item, quantity, cost] : {std::tuple{"A001", 3.0, 250.0}, std::tuple{"A002", 2.0, 100.0}}) {
    SCOPED_TRACE(item);
    xb::set_var("XNO_PARTE", Value::str(item));
    ASSERT_TRUE(purchases::TVALCMP());
    xb::set_var("XCANTIDAD", Value::num(quantity, 14, 2));
    xb::set_var("XCOSTO", Value::num(cost, 17, 4));
    ASSERT_TRUE(purchases::TVALCANCMP());
    ASSERT_TRUE(purchases::GRABAITEMCMP()) << (messages.empty() ? std::string() : messages.back());
    // The next line starts clean; the warehouse stays.
    EXPECT_EQ(text("XNO_PARTE"), "");
    EXPECT_DOUBLE_EQ(num("XCANTIDAD"), 1);
    EXPECT_DOUBLE_EQ(num("XPEDIDO"), sales::kNoOrder);
    EXPECT_EQ(text("MBODEGA"), "01");
  }
  // A purchase line carries its cost and no sales amount.
  EXPECT_EQ(cost_lines(), (std::vector<std::string>{"A001 -3.00 -750.00 0.00", "A002 -2.00 -200.00 0.00"}));
  dbf::WorkArea& b = *sales::work_lines();
  b.go_top();
  EXPECT_EQ(b.get(b.field_index("TIPO")).s(), "CD");
  EXPECT_EQ(b.get(b.field_index("PROV_CLI")).s(), "00013");
  EXPECT_EQ(xb::alltrim_text(b.get(b.field_index("IVA")).s()), "A");
  // Changed: the first line comes back at 250 a unit, and saved with 5
  // units it keeps its place.
  xb::set_var("MENUH", Value::num(2));
  const uint32_t record = purchases::MODIITEMCMP();
  ASSERT_EQ(record, 1u);
  EXPECT_DOUBLE_EQ(num("XCOSTO"), 250);
  EXPECT_DOUBLE_EQ(num("XCANTIDAD"), -3);
  xb::set_var("XCANTIDAD", Value::num(5, 14, 2));
  ASSERT_TRUE(purchases::TVALCANCMP());
  ASSERT_TRUE(purchases::GRABAITEMCMP(record));
  EXPECT_EQ(cost_lines(), (std::vector<std::string>{"A001 -5.00 -1250.00 0.00", "A002 -2.00 -200.00 0.00"}));
}

}  // namespace

namespace {

// The older text-mode screen's line entry, as scripts call it: a line
// appended from the entry variables comes back into them unchanged, the
// cleared variables are blank and zero, and without the work table nothing
// is written.
TEST_F(PurchaseLines, TheTextScreensLineEntryAppendsAndReloadsALineFromItsVariables) {
  xb::call_function("ZQTDFCMP");
  EXPECT_EQ(xb::alltrim_text(xb::var_text("MNO_PARTE")), "");
  EXPECT_EQ(xb::var_number("MCOSTO_TOT"), 0);
  for (const auto& [name, v] : std::vector<std::pair<const char*, xb::Value>>{
           {"MNO_PARTE", xb::Value::str("A001")}, {"MCANTIDAD", xb::Value::num(3, 14, 2)},
           {"MIVA", xb::Value::str("A")}, {"MCOSTO_TOT", xb::Value::num(1234.5, 18, 2)},
           {"MBODEGA", xb::Value::str("01")}})
    common::assign_or_publish(name, v);
  ASSERT_TRUE(xb::call_function("ZQTRPCMP").l());
  dbf::WorkArea& b = *sales::work_lines();
  EXPECT_EQ(sales::count_work_lines(), 1u);
  xb::call_function("ZQTDFCMP");
  b.go_top();
  xb::call_function("ZQTASCMP");
  xb::call_function("ZQTDECMP");
  EXPECT_EQ(xb::alltrim_text(xb::var_text("MNO_PARTE")), "A001");
  EXPECT_EQ(xb::var_number("MCANTIDAD"), 3);
  EXPECT_EQ(xb::alltrim_text(xb::var_text("MIVA")), "A");
  EXPECT_EQ(xb::var_number("MCOSTO_TOT"), 1234.5);
  EXPECT_EQ(xb::alltrim_text(xb::var_text("MBODEGA")), "01");

  dbf::workareas().close(dbf::workareas().find_alias(sales::kBufferAlias));
  EXPECT_FALSE(xb::call_function("ZQTRPCMP").l());
}

}  // namespace
