// ELTIPOIVA: each option gives its mode, the mode in force is preselected,
// Esc gives "1"; by name it leaves the mode in XXRECARGO for its caller.
#include <gtest/gtest.h>

#include "kit/scripted_user.h"
#include "sales/vat_mode_dialog.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

TEST(VatModeChooser, EachOptionGivesItsModeAndEscGivesOne) {
  const struct {
    const char* option;  // empty: OK on the preselected one
    bool escape;
    char mode;
  } cases[] = {{"", false, '1'},
               {"&0. Factura sin IVA", false, '0'},
               {"&1. Total más IVA", false, '1'},
               {"3", false, '2'},
               {"&3. IVA incluído en Precios", false, '3'},
               {"4", true, '1'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    kit::ScriptedUser user;
    kit::Expectation& e = user.on("ELTIPOIVA").see("Aplicación del I.V.A.");
    if (*c.option) e.set(101, c.option);
    if (c.escape) e.keys("{Esc}");
    else e.press("&OK");
    xb::declare_public("XXRECARGO", Value::str("9"), true);  // no mode: "1" is preselected
    EXPECT_EQ(sales::ELTIPOIVA(), c.mode);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(xb::var_text("XXRECARGO"), std::string(1, c.mode));
  }
}

TEST(VatModeChooser, TheModeInForceIsPreselected) {
  for (const char* in_force : {"0", "2", "3"}) {
    SCOPED_TRACE(in_force);
    kit::ScriptedUser user;
    user.on("ELTIPOIVA").press("&OK");
    xb::declare_public("XXRECARGO", Value::str(in_force), true);
    EXPECT_EQ(sales::ELTIPOIVA(), in_force[0]);
    EXPECT_TRUE(user.done()) << user.report();
  }
}

TEST(VatModeChooser, ByNameReturnsTheModeAsText) {
  sales::register_vat_mode_functions();
  kit::ScriptedUser user;
  user.on("ELTIPOIVA").set(101, "4").press("&OK");
  EXPECT_EQ(xb::call_function("ELTIPOIVA").s(), "3");
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::var_text("XXRECARGO"), "3");
}

}  // namespace
