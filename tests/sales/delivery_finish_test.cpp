// The finish of a delivery note through its choice dialog, as the user
// answers it: what each choice (and Esc) leaves for the delivery-note loop
// (CONFORME, LPREGUNTA, the print flag, whether the dialog may close,
// what was stored), the keys of the lines put aside while the choice is
// open, and the question of an empty note.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/container_members.h"
#include "counters/doc_counters.h"
#include "kit/scripted_user.h"
#include "sales/delivery_finish.h"
#include "sales/sale_document.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

class DeliveryFinish : public salestest::SaleDocumentTest {
 protected:
  void SetUp() override {
    SaleDocumentTest::SetUp();
    document("FA", "00000000");
    xb::declare_public("XFNUMALB", Value::str("PRUEBA\\NUMALB.MEM"), true);
    xb::declare_public("CONFORME", Value(), true);
    xb::declare_public("LCANCTODO", Value::logical(false), true);
    xb::declare_public("LPREGUNTA", Value::logical(false), true);
  }
  static std::string var(const char* name) { return xb::alltrim_text(xb::var_text(name)); }
  bool has_note_headers() const { return std::filesystem::exists(folder.file("PRUEBA/ZQPDTALB.DBF")); }
};

TEST_F(DeliveryFinish, EachChoiceLeavesTheLoopItsAnswer) {
  struct Case {
    const char* what;
    int choice;  // radio item; 0: Esc
    bool closes;
    const char* conforme;
    bool ask_another, print, stored;
  };
  const Case cases[] = {
      {"Esc", 0, false, "N", false, false, false},  // back to the lines
      {"retake", 3, false, "N", false, false, false},
      {"abandon", 4, true, "C", true, false, false},
      {"register without printing", 2, true, "S", true, false, true},
      {"register and print", 1, true, "S", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.stored && !has_note_headers()) continue;
    buffer({{"A001", "A", 12, 1200}});
    xb::declare_public("LPREGUNTA", Value::logical(false), true);
    xb::declare_public("CONFORME", Value(), true);
    (void)common::set_container_member("OAP99", "lPrint", Value::logical(false));
    const std::string counter = common::INICIDOC(5);
    kit::ScriptedUser user;
    auto& w = user.on("DLG_FIN_REM").see("Terminar Remisión").expect_focus(101).check_layout();
    if (c.choice == 0) w.keys("{Esc}");
    else w.set(101, std::to_string(c.choice)).press("OK");
    // Register and print first offers the option's print formats.
    if (c.choice == 1) user.on("BROWSEFRM").press("Continuar");
    {
      xb::PrivateFrame option("ZQGES43");
      for (const char* v : {"OPCION", "MODULO", "N_MENU"}) option.declare(v, Value());
      EXPECT_EQ(sales::ZQTPRALB(), c.closes);
    }
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(var("CONFORME"), c.conforme);
    EXPECT_EQ(xb::var_flag("LPREGUNTA"), c.ask_another);
    EXPECT_EQ(common::container_flag("OAP99", "lPrint"), c.print);
    EXPECT_EQ(common::INICIDOC(5) != counter, c.stored);
    EXPECT_FALSE(xb::var_flag("LCANCTODO"));
  }
}

TEST_F(DeliveryFinish, AnEmptyNoteAsksForAnotherOneAndSavesNothing) {
  struct Case {
    const char* answer;
    bool leave_option;
  };
  for (const Case& c : {Case{"Si", false}, Case{"No", true}}) {
    SCOPED_TRACE(c.answer);
    buffer({});
    xb::declare_public("LCANCTODO", Value::logical(false), true);
    const std::string counter = common::INICIDOC(5);
    kit::ScriptedUser user;
    user.on_title("Atención......").see("¿ Desea trabajar con otra Remisión ?").press(c.answer);
    EXPECT_TRUE(sales::ZQTPRALB());
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(xb::var_flag("LCANCTODO"), c.leave_option);
    EXPECT_EQ(common::INICIDOC(5), counter);
    EXPECT_TRUE(lines().empty());
  }
}

// While the choice is open F4, F9 and F11 do nothing; back on the lines
// they are bound again, and the other keys of the lines were never touched.
TEST_F(DeliveryFinish, TheLookupAndLineKeysAreAsideOnlyWhileTheChoiceIsOpen) {
  const int keys[] = {xb::K_F4, xb::K_F7, xb::K_F9, xb::K_F11};
  for (int k : keys) xb::set_key(k, Value::str("bound"));
  buffer({{"A001", "A", 12, 1200}});
  std::vector<int> bound_inside;
  kit::ScriptedUser user;
  user.on("DLG_FIN_REM")
      .call([&](kit::WindowView&) {
        for (int k : keys)
          if (!xb::get_set_key(k).is_nil()) bound_inside.push_back(k);
      })
      .set(101, "3")
      .press("OK");
  EXPECT_FALSE(sales::ZQTPRALB());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(bound_inside, std::vector<int>{xb::K_F7});
  for (int k : keys) {
    EXPECT_TRUE(xb::get_set_key(k).is_str()) << k;
    xb::set_key(k, Value());
  }
}

}  // namespace
