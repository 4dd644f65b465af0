// The text-mode entry helpers called by name: the small validators, the
// typed line total, the line variables of invoices and delivery notes, the
// delivery-note units against the stock, the item add from a document and
// the payment issuer check.
#include <gtest/gtest.h>

#include <string>

#include "kit/text_screen.h"
#include "common/core_tables.h"
#include "sale_document.h"
#include "sales/legacy_helpers.h"
#include "sales/payment_issuers.h"
#include "ui/main_window.h"

namespace {

using salestest::Line;
using xb::Value;

class LegacyHelpers : public salestest::SaleDocumentTest {};

// Declares the variable public, replacing any earlier value, and hands the value back.
Value var(const char* name, const Value& v) {
  xb::declare_public(name, v, true);
  return v;
}

// Each routine is called by name with no arguments and reads its public variables; some rewrite
// the entry, such as VALTIP uppercasing the type or TFACMOD filling a blank mode with A.
TEST_F(LegacyHelpers, SmallValidators) {
  const auto date = [](const char* d) { return Value::date(xb::text_to_day(d)); };
  const struct {
    const char* routine;
    std::vector<std::pair<const char*, Value>> vars;
    bool accepted;
    const char* after_var;  // a variable the routine sets, and its value
    const char* after_value;
  } cases[] = {
      {"TVALVENC", {{"XEMISION", date("15-01-2026")}, {"XVENCE", date("14-02-2026")}}, true, "", ""},
      {"TVALVENC", {{"XEMISION", date("15-02-2026")}, {"XVENCE", date("14-02-2026")}}, false, "", ""},
      {"TVALVENC", {{"XEMISION", date("15-02-2026")}, {"XVENCE", Value::date(0)}}, true, "", ""},
      {"VALTIP", {{"XTIPO", Value::str("fl")}, {"PEDIDO", Value::logical(false)}}, true, "XTIPO", "FL"},
      {"VALTIP", {{"XTIPO", Value::str("FL")}, {"PEDIDO", Value::logical(true)}}, false, "", ""},
      {"VALTIP", {{"XTIPO", Value::str("fd")}, {"PEDIDO", Value::logical(true)}}, true, "XTIPO", "FD"},
      {"VALTIP", {{"XTIPO", Value::str("FA")}, {"PEDIDO", Value::logical(false)}}, false, "", ""},
      {"VALIVA", {{"XIVA", Value::str(" ")}, {"XCOSTO_TOT", Value::num(50)}}, true, "XCOSTO_TOT", "0"},
      {"VALIVA", {{"XIVA", Value::str("D")}}, true, "", ""},
      {"VALIVA", {{"XIVA", Value::str("E")}}, false, "", ""},
      {"TFACMOD", {{"XMODCLI", Value::str(" ")}}, true, "XMODCLI", "A"},
      {"TFACMOD", {{"XMODCLI", Value::str("c")}}, true, "XMODCLI", "C"},
      {"TFACMOD", {{"XMODCLI", Value::str("E")}}, false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.routine) + " " + (c.vars[0].second.is_str() ? c.vars[0].second.s() : ""));
    // Only the listed variables are set, so a case leaves the others as the earlier cases left
    // them.
    for (const auto& [name, value] : c.vars) var(name, value);
    EXPECT_EQ(xb::call_function(c.routine, {}).l(), c.accepted);
    if (*c.after_var) {
      const Value v = xb::get_var(c.after_var);
      // Numbers are compared as whole-number text, so XCOSTO_TOT zeroed reads "0".
      EXPECT_EQ(v.is_num() ? std::to_string(static_cast<int>(v.n())) : v.s(), c.after_value);
    }
  }
  var("XEMISION", date("15-02-2026"));
  var("XVENCE", date("14-02-2026"));
  sales::TVALVENC();
  EXPECT_EQ(ui::status_text(), "Fecha de emisión mayor que fecha de vencimiento");
}

// A leading X, x or * means a unit price times the quantity; a plain number is the line total, and
// the unit is taken from it. x0.333 over 3 rounds the total to 1 and gives a unit of 1/3; a
// quantity of zero gives a unit of 0.
TEST_F(LegacyHelpers, TypedLineTotal) {
  const struct {
    const char* text;
    double quantity;
    bool accepted;
    double total, unit;
  } cases[] = {
      {"X12.5", 4, true, 50, 12.5},       {"*12.5", 4, true, 50, 12.5},
      {"x0.333", 3, true, 1, 1.0 / 3},    {"90", 4, true, 90, 22.5},
      {"90", 0, true, 90, 0},             {"-5", 1, false, 0, 0},
      {"X-2", 3, false, 0, 0},            {"9999999999.99", 1, true, 9999999999.99, 9999999999.99},
      {"10000000000", 1, false, 0, 0},    {"X5000000000", 3, false, 0, 0},
      {"doce", 1, false, 0, 0},           {"", 1, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto p = sales::typed_price(c.text, c.quantity);
    ASSERT_EQ(p.has_value(), c.accepted);
    if (!p) continue;
    EXPECT_DOUBLE_EQ(p->total, c.total);
    EXPECT_DOUBLE_EQ(p->unit, c.unit);
  }
  // By name, with the line's quantity.
  var("XCANTIDAD", Value::num(4));
  var("XPRECI_TOT", Value::num(7));
  EXPECT_TRUE(xb::call_function("CONVPRE", {Value::str("X12.5")}).l());
  EXPECT_EQ(xb::get_var("XPRECI_TOT").n(), 50);
  EXPECT_EQ(xb::get_var("XPRECIO").n(), 12.5);
  EXPECT_FALSE(xb::call_function("CONVPRE", {Value::str("-1")}).l());
  EXPECT_EQ(xb::get_var("XPRECI_TOT").n(), 50) << "a refused total leaves the line as it was";
  // Only the refused total shows a message.
  EXPECT_EQ(messages.size(), 1u);
}

// Buffer rows give the part, a code, the quantity and the line total; the first row also gets a 10
// % discount and two boxes, the second a negative box count.
TEST_F(LegacyHelpers, LineVariablesOfInvoicesAndDeliveryNotes) {
  buffer({{"A001", "A", 4, 900}, {"A002", "A", 7, 700}});
  dbf::WorkArea& b = *dbf::workareas().area_with_alias("BUFFER");
  b.go_to(1);
  b.put(b.field_index("DESC"), Value::num(10, 6, 2));
  b.put(b.field_index("BULTOS"), Value::num(2, 6, 0));
  b.go_to(2);
  b.put(b.field_index("BULTOS"), Value::num(-1, 6, 0));
  b.commit();
  b.go_to(1);
  sales::ZQTASFAC();
  EXPECT_EQ(xb::alltrim_text(xb::var_text("XNO_PARTE")), "A001");
  // 900 over 4 units is 225, grossed back up for the 10 % discount to 250.
  EXPECT_DOUBLE_EQ(xb::var_number("XPRECIO"), 250) << "the unit price before the line discount";
  EXPECT_DOUBLE_EQ(xb::var_number("XPRECI_TOT"), 900);
  sales::ZQTASALB();
  EXPECT_DOUBLE_EQ(xb::var_number("XCAN_BUL"), 2);
  EXPECT_DOUBLE_EQ(xb::var_number("XBULTOS"), 2);
  b.go_to(2);
  // A negative box count reads as no boxes: both box figures come out zero while the quantity
  // stays 7.
  sales::ZQTASALB();
  EXPECT_DOUBLE_EQ(xb::var_number("XBULTOS"), 0) << "a line of units only has no boxes";
  EXPECT_DOUBLE_EQ(xb::var_number("XCAN_BUL"), 0);
  EXPECT_DOUBLE_EQ(xb::var_number("XCANTIDAD"), 7);
  // Clearing the line variables blanks the part code to its full forty-character width.
  sales::ZQTDFALB();
  EXPECT_DOUBLE_EQ(xb::var_number("XCANTIDAD"), 0);
  EXPECT_EQ(xb::var_text("XNO_PARTE"), std::string(40, ' '));
}

// Units are boxes times units per box, 5 × 12 = 60. A stock of 59 refuses the line but still sets
// the 60 units, and an item outside the inventory is not held to its stock.
TEST_F(LegacyHelpers, DeliveryNoteUnitsAreBoxesTimesUnitsAndNeverAboveTheStock) {
  const struct {
    double per_box, boxes, stock;
    bool not_in_inventory, accepted;
    double units;
  } cases[] = {{12, 5, 60, false, true, 60}, {12, 5, 59, false, false, 60}, {12, 5, 0, true, true, 60}};
  for (const auto& c : cases) {
    var("XCAN_BUL", Value::num(c.per_box));
    var("XBULTOS", Value::num(c.boxes));
    var("XEXACT", Value::num(c.stock));
    var("NO_IN_INV", Value::logical(c.not_in_inventory));
    EXPECT_EQ(sales::TVALBUL(), c.accepted) << c.stock;
    EXPECT_DOUBLE_EQ(xb::var_number("XCANTIDAD"), c.units);
  }
  // The warning stays on the status line after the checks.
  EXPECT_EQ(ui::status_text(), "PRECAUCION: Cantidad mayor que la existencia actual");
}

TEST_F(LegacyHelpers, AnItemAlreadyInTheMasterIsNotAddedAgain) {
  // The lowercase code is still refused as an item already present.
  var("XNO_PARTE", Value::str("a001"));
  EXPECT_FALSE(sales::NEW_ARTICULO());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Este artículo ya existe en el Inventario, NO puede ser incluido"), std::string::npos)
      << messages[0];
}

// The issuer table gets BANCO UNO under BC and VISA under TC; each case pairs a payment kind with
// one of those issuers, in any case of letters, or with no issuer, and all must pass without a
// message.
TEST_F(LegacyHelpers, IssuerOfThePaymentKind) {
  ASSERT_TRUE(sales::ensure_issuers_table());
  {
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    dbf::WorkArea& e = w.open(sales::issuers_table(), "EMI", {true, false, false});
    for (const auto& [kind, issuer] : {std::pair{"BC", "BANCO UNO"}, {"TC", "VISA"}}) {
      ASSERT_TRUE(e.append_blank(false));
      e.put(e.field_index("TIPO"), Value::str(kind));
      e.put(e.field_index("EMISOR"), Value::str(issuer));
    }
    e.commit();
    w.close(e.number());
  }
  const struct {
    const char* kind;
    const char* issuer;
    bool accepted;
  } cases[] = {{"CH", "banco uno", true}, {"FH", "BANCO UNO", true}, {"TC", "VISA", true}, {"FT", "VISA", true},
               {"CD", "", true},          {"FC", "", true}};
  for (const auto& c : cases) {
    var("XTIPO_DOC", Value::str(c.kind));
    var("XEMISOR", Value::str(c.issuer));
    EXPECT_EQ(sales::OKEMISOR(), c.accepted) << c.kind;
  }
  EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}

// Core tables are opened first so the customer's name and address can be read; the screen is then
// saved as an image after the row checks.
TEST_F(LegacyHelpers, TheCustomerOnTheTextScreen) {
  ASSERT_TRUE(common::ZQABRE());
  var("XPROV_CLI", Value::str("00012"));
  sales::DISCLI();
  const kit::TextScreen& s = kit::text_screen();
  EXPECT_EQ(xb::rtrim_text(s.row_utf8(2)).substr(0, 40), "  Cliente: 00012  CLIENTE DE PRUEBA LTDA");
  EXPECT_NE(s.row_utf8(3).find("CARRERA 7 # 12-40"), std::string::npos);
  EXPECT_NE(s.row_utf8(5).find("BOGOTA"), std::string::npos);
  EXPECT_TRUE(s.save_png(folder.file("discli.png")));
}

}  // namespace
