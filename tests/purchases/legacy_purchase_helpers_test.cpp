// The older purchase screen's checks, as the scripts call them by name.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "purchases/legacy_purchase_helpers.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"

namespace {

using purchases::typed_cost;
using xb::Value;

TEST(LegacyPurchaseHelpers, OnlyThePurchaseKindsPass) {
  const struct {
    const char* kind;
    bool ok;
  } cases[] = {{"CC", true}, {"CE", true}, {"CD", true}, {"cd ", true}, {"FC", false}, {"", false}, {"C", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    xb::declare_public("MTIPO", Value::str(c.kind), true);
    EXPECT_EQ(xb::call_function("VALTIPCMP").l(), c.ok);
  }
}

TEST(LegacyPurchaseHelpers, ATypedCostIsAUnitCostOrTheTotal) {
  const struct {
    const char* text;
    double quantity;
    bool registered;
    std::optional<double> total;
  } cases[] = {
      {"X250", 4, true, 1000},       // a unit cost times the quantity
      {"*12.5", 2, true, 25},        // the other unit-cost mark
      {"1000", 4, true, 1000},       // the total itself
      {"X250", 4, false, std::nullopt},  // an unregistered item's text is the total: "X" makes it no number
      {"700", 1, false, 700},
      {"X100", -3, true, -300},      // a return: negative quantity, negative total
      {"300", -3, true, std::nullopt},  // a positive total against a negative quantity
      {"abc", 1, true, std::nullopt},
      {"", 1, true, std::nullopt},
      {"9999999999.99", 1, true, std::nullopt},  // must stay below the limit
      {"9999999999.98", 1, true, 9999999999.98},
      {"-9999999999.99", -1, true, std::nullopt},  // a return's total too large for the field
      {"X-5", 2, true, std::nullopt},  // a negative cost on a purchase
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " x " + std::to_string(c.quantity));
    const std::optional<double> got = typed_cost(c.text, c.quantity, c.registered);
    ASSERT_EQ(got.has_value(), c.total.has_value());
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.total);
    }
  }
  xb::declare_public("MCANTIDAD", Value::num(3, 14, 2), true);
  xb::declare_public("MCOSTO_TOT", Value::num(0, 18, 2), true);
  EXPECT_TRUE(xb::call_function("COSTO_CMP", {Value::str("X10")}).l());
  EXPECT_DOUBLE_EQ(xb::var_number("MCOSTO_TOT"), 30);
  EXPECT_FALSE(xb::call_function("COSTO_CMP", {Value::str("diez")}).l());
  EXPECT_DOUBLE_EQ(xb::var_number("MCOSTO_TOT"), 30);  // a refused text changes nothing
}

TEST(LegacyPurchaseHelpers, ThePaymentKindMustBeOneOfTheKindsGiven) {
  const struct {
    const char* kind;
    int key;
    bool ok;
  } cases[] = {{"CH", 0, true}, {"sc", 0, true}, {"EF", 0, false}, {"  ", 0, false}, {"EF", xb::K_UP, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(purchases::VTIPO_DOC(c.kind, {"CH", "SC,XX"}, c.key), c.ok);
  }
  xb::set_last_key(0);
  xb::declare_public("MTIPO_DOC", Value::str("SC"), true);
  EXPECT_TRUE(xb::call_function("VTIPO_DOC", {Value::str("CH,SC")}).l());
  EXPECT_FALSE(xb::call_function("VTIPO_DOC", {Value::str("CH")}).l());
}

}  // namespace
