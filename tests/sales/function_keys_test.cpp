// Which function keys the document dialogs bind in each commercial option,
// and what their help window lists.
#include <gtest/gtest.h>

#include <string>

#include "sales/function_keys.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"

namespace {

TEST(FunctionKeys, EachOptionBindsItsOwnKeys) {
  struct Case {
    const char* option;  // the running option routine
    const char* bound;   // of F4 F7 F8 F9 F11 F12, "x" bound, "." free
  } cases[] = {
      {"ZQGES42", "xxxxxx"},   // sales invoices: every key
      {"ZQGES45", "x..xx."},   // sales orders: free text and new customer
      {"ZQGES45A", "x..xx."},  // quotations
      {"ZQGES43", "xx.xx."},   // delivery notes: also the order lines
      {"ZQGES42A", "x.x..."},  // point of sale: the price lookup
      {"ZQGES41", ".x.xxx"},   // purchases keep their own F4
      {"ZQGES44", "...xxx"},
      {"ZQCON41", "......"},   // no commercial option: nothing
  };
  const int keys[] = {xb::K_F4, xb::K_F7, xb::K_F8, xb::K_F9, xb::K_F11, xb::K_F12};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    xb::SetKeyGuard guard;
    for (int k : keys) xb::set_key(k, xb::Value());
    {
      xb::PrivateFrame frame(c.option);
      sales::PUTLASFTECL();
    }
    std::string bound;
    for (int k : keys) bound += xb::get_set_key(k).is_nil() ? "." : "x";
    EXPECT_EQ(bound, c.bound);
    sales::release_function_keys();
    for (int k : keys) EXPECT_TRUE(xb::get_set_key(k).is_nil());
  }
}

TEST(FunctionKeys, TheHelpListsTheKeysOfTheOption) {
  using sales::DocumentOption;
  EXPECT_EQ(sales::key_help_lines(DocumentOption::SalesInvoice),
            (std::vector<std::string>{"F7   - Consultar Pedidos Pendientes", "F8   - Consultar Remisiones Pendientes",
                                      "F9   - Incluír texto en registro", "F11 - Crear nuevo Cliente",
                                      "F12 - Crear nuevo Producto"}));
  EXPECT_EQ(sales::key_help_lines(DocumentOption::Quotation).size(), 2u);
  EXPECT_EQ(sales::key_help_lines(DocumentOption::DeliveryNote).front(), "F7   - Consultar Pedidos Pendientes");
  EXPECT_EQ(sales::key_help_title(DocumentOption::PointOfSale), "Teclas Auxiliares en Facturación POS");
  EXPECT_EQ(sales::key_help_title(DocumentOption::SalesOrder), "Teclas Auxiliares en Facturación");
}

}  // namespace
