// The finish of a sales document through its summary "Dlg_Fin_Vta", as
// the user answers it: what each choice leaves for the document loop
// (CONFORME, LPREGUNTA, the print flag, whether the dialog may close), the
// totals shown as the discount box changes, and the
// question of an empty document.
#include <gtest/gtest.h>

#include <string>

#include "common/container_members.h"
#include "kit/scripted_user.h"
#include "runner/tpublic.h"
#include "sales/finish_dialog.h"
#include "sales/sale_document.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using salestest::Line;
using xb::Value;

class FinishDialog : public salestest::SaleDocumentTest {
 protected:
  void SetUp() override {
    SaleDocumentTest::SetUp();
    xb::declare_public("CONFORME", Value(), true);
    xb::declare_public("LCANCTODO", Value::logical(false), true);
    xb::declare_public("LPREGUNTA", Value::logical(false), true);
  }
  static std::string var(const char* name) { return xb::alltrim_text(xb::var_text(name)); }
};

TEST_F(FinishDialog, EachChoiceLeavesTheLoopItsAnswer) {
  struct Case {
    int choice;  // radio item
    bool closes;
    const char* conforme;
    bool ask_another, print;
    size_t headers;
  };
  const Case cases[] = {
      {1, true, "S", true, true, 1},    // register and print
      {2, true, "S", true, false, 1},   // register without printing
      {3, false, "N", false, false, 0},  // retake: back to the lines
      {4, true, "C", true, false, 0},   // abandon
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    buffer({{"A001", "A", 1, 1000}, {"A002", "B", 2, 1000}});
    xb::declare_public("LPREGUNTA", Value::logical(false), true);
    (void)common::set_container_member("OAP99", "lPrint", Value::logical(false));
    const size_t before = headers().size();
    kit::ScriptedUser user;
    user.on("Dlg_Fin_Vta").see("Resumen Factura Venta").see("2,160.00").set(130, std::to_string(c.choice)).press("200");
    // Register and print first offers the option's print formats.
    if (c.choice == 1) user.on("BROWSEFRM").press("Continuar");
    {
      // The running option's variables, which the format choice sets and
      // gives back, as the menu leaves them to the option.
      xb::PrivateFrame option("ZQGES42");
      for (const char* v : {"OPCION", "MODULO", "N_MENU"}) option.declare(v, Value());
      EXPECT_EQ(sales::ZQTPRFAC(), c.closes);
    }
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(var("CONFORME"), c.conforme);
    EXPECT_EQ(xb::var_flag("LPREGUNTA"), c.ask_another);
    EXPECT_EQ(common::container_flag("OAP99", "lPrint"), c.print);
    EXPECT_EQ(headers().size() - before, c.headers);
  }
}

TEST_F(FinishDialog, TheTotalsFollowTheDiscountBox) {
  buffer({{"A001", "A", 1, 1000}, {"A002", "B", 2, 1000}});
  xb::declare_public("XDESCUENTO", Value::num(10, 6, 2), true);
  kit::ScriptedUser user;
  user.on("Dlg_Fin_Vta")
      .see("1,944.00")  // 10 % off both lines: 1800 + 144 of VAT
      .set(107, "N")
      .see("2,160.00")
      .set(130, "3")
      .press("200");
  EXPECT_FALSE(sales::ZQTPRFAC());
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(FinishDialog, AnEmptyDocumentAsksForAnotherOneAndSavesNothing) {
  struct Case {
    const char* answer;
    bool leave_option;
  };
  for (const Case& c : {Case{"Si", false}, Case{"No", true}}) {
    SCOPED_TRACE(c.answer);
    buffer({});
    xb::declare_public("LCANCTODO", Value::logical(false), true);
    kit::ScriptedUser user;
    user.on_title("Atención......").see("¿ Desea trabajar con otro comprobante ?").press(c.answer);
    EXPECT_TRUE(sales::ZQTPRFAC());
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(xb::var_flag("LCANCTODO"), c.leave_option);
    EXPECT_TRUE(headers().empty());
    EXPECT_TRUE(lines().empty());
  }
}

}  // namespace
