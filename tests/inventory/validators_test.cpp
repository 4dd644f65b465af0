// The checks the item card's layout names.
#include <gtest/gtest.h>

#include "inventory/item_card.h"
#include "inventory/item_folder.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using inventorytest::ItemTest;
using xb::Value;

TEST_F(ItemTest, AccountCodesOfTheAccountsDialog) {
  open_items();
  struct Case {
    const char* code;
    bool ok;
    const char* message;
  } cases[] = {
      {"", true, nullptr},
      {"4.1.35.05", true, nullptr},
      {".4.1.35.05", false, "Código inválido"},
      {"4.1..35.05", false, "Código inválido"},
      {"4.1.35.", false, "Error en la Codificación Contable."},  // a group, not a detail account
      {"4.1.35.99", false, "Error en la Codificación Contable."},  // not in the chart
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    messages.clear();
    xb::declare_public("MCODIGO_VEN", Value::str(c.code), true);
    EXPECT_EQ(inventory::EVALINVCODCNT("MCODIGO_VEN"), c.ok);
    if (c.message) {
      ASSERT_FALSE(messages.empty());
      EXPECT_NE(messages.back().find(c.message), std::string::npos) << messages.back();
    } else {
      EXPECT_TRUE(messages.empty());
    }
  }
}

TEST_F(ItemTest, VatClassAndItemCode) {
  open_items();
  // A class outside A to D is told and reset to "A", which the field then
  // shows and keeps.
  struct Case {
    const char* iva;
    bool told;
    const char* after;
  } vat[] = {{"b", false, "B"}, {"D", false, "D"}, {"E", true, "A"}, {" ", true, "A"}};
  for (const auto& c : vat) {
    SCOPED_TRACE(c.iva);
    messages.clear();
    xb::declare_public("MIVA", Value::str(c.iva), true);
    EXPECT_TRUE(inventory::VALIDAIVA());
    EXPECT_EQ(xb::get_var("MIVA").s(), c.after);
    EXPECT_EQ(!messages.empty(), c.told);
  }
  // A new item's code is upper-cased and must be free.
  xb::declare_public("MENUH", Value::integer(1), true);
  xb::declare_public("MNO_PARTE", Value::str("a002"), true);
  messages.clear();
  EXPECT_FALSE(inventory::EVALINV());
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("Registro ya existe."), std::string::npos);
  xb::set_var("MNO_PARTE", Value::str("b777"));
  EXPECT_TRUE(inventory::EVALINV());
  EXPECT_EQ(xb::rtrim_text(xb::get_var("MNO_PARTE").s()), "B777");
}

}  // namespace
