// The finders of the focused entry field seen from a running prompt dialog,
// F4 there, and messages sent to a dialog by expression.
#include <gtest/gtest.h>

#include <memory>

#include "common/core_tables.h"
#include "company_folder.h"
#include "dbf/workareas.h"
#include "forms/prompt_dialog.h"
#include "kit/dialog.h"
#include "kit/dialog_object.h"
#include "kit/scripted_user.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace {

using xb::Value;

std::string shown(const Value& v) { return v.is_str() ? v.s() : v.is_nil() ? "NIL" : v.is_logical() ? (v.l() ? ".T." : ".F.") : "?"; }

TEST(FieldFinders, TheFocusedFieldTheOneBeforeItAndOneByName) {
  xb::init_runtime();
  xb::declare_public("XA", Value::str("aaaaa"), true);
  xb::declare_public("XB", Value::str("bbbbb"), true);
  xb::declare_public("XC", Value::str("ccccc"), true);
  std::vector<std::string> seen;
  kit::ScriptedUser user;
  user.on("LEER_DATOS")
      .focus(102)
      .call([&](kit::WindowView&) {
        for (const char* e : {"READVAR()", "MIREADVAR1()", "MIREADVAR3('xc')", "MIREADVAR3('XZ')", "BUSCAOGET()", "COGE3()",
                          "COGE3('XA')"})
          seen.push_back(shown(xb::eval(e)));
        xb::eval("FWKEYBOARD('XC', ASC('Z'))");
      })
      .expect_focus(103)
      .press("C&ontinuar");
  EXPECT_TRUE(common::LEER_DATOS(xb::eval("{{'Uno:', 'XA', 'G3'}, {'Dos:', 'XB', 'G1'}, {'Tres:', 'XC'}}")));
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(seen, (std::vector<std::string>{"XB", "XA", "XC", "NIL", ".T.", "G1", "G3"}));
  EXPECT_EQ(xb::get_var("XC").s().substr(0, 1), "Z");
  EXPECT_TRUE(xb::eval("READVAR()").is_nil());  // no window open
}

}  // namespace

namespace {

// The program's own dispatcher over the sample company: F4 on a field
// without a group opens nothing (an unexpected window would fail the
// test); on the account field the chart's list opens on the typed code and
// the row chosen is written back.
class PromptF4 : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    xb::declare_public("_FORM", Value::array(std::vector<Value>{}), true);
    ASSERT_TRUE(common::ZQABRE());
    xb::declare_public("SALIDA", Value::str("\r"), true);
    xb::declare_public("YA_HELP", Value::logical(false), true);
    xb::declare_public("G_APL", Value::str("CON"), true);
    xb::declare_public("G_CON", Value::str(""), true);
  }
};

TEST_F(PromptF4, F4InThePromptCallsTheDispatcherOnlyForLookupFields) {
  std::string typed = "1.3.05.0";
  typed.resize(20, ' ');
  xb::declare_public("XCTA", Value::str(typed), true);
  xb::declare_public("XNOTA", Value::str(std::string(10, ' ')), true);
  std::string listed;
  kit::ScriptedUser user;
  user.on("LEER_DATOS").focus(102).keys("{F4}").focus(101).keys("{F4}").press("C&ontinuar");
  user.on("EDITORVS")
      .call([&](kit::WindowView&) { listed = dbf::workareas().current()->alias(); })
      .press("&Seleccionar");
  EXPECT_TRUE(common::LEER_DATOS(xb::eval("{{'Cuenta:', 'XCTA', 'G1'}, {'Nota:', 'XNOTA'}}")));
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(listed, "MAESTRO");
  std::string written = "1.3.05.05";
  written.resize(20, ' ');
  EXPECT_EQ(xb::get_var("XCTA").s(), written);
  EXPECT_EQ(xb::get_var("XNOTA").s(), std::string(10, ' '));
}

TEST(FieldFinders, MessagesReachADialogAndItsControlsByExpression) {
  xb::init_runtime();
  auto dlg = std::make_shared<kit::Dialog>("MENSAJES", "Mensajes");
  dlg->say(10, "antes");
  dlg->show();
  xb::declare_public("ODLGPRUEBA", kit::dialog_value(dlg), true);
  xb::eval("ENVMSGOBJ('ODLGPRUEBA', 10, 'SETTEXT', 'después')");
  EXPECT_EQ(dlg->item(10).text(), "después");
  EXPECT_EQ(xb::eval("ENVMSGOBJ('ODLGPRUEBA', NIL, 'CTITLE')").s(), "Mensajes");
  // The flag passed by reference is set before the dialog ends.
  xb::declare_public("LLEIDO", Value::logical(false), true);
  bool seen_when_ending = false;
  dlg->valid([&] {
    seen_when_ending = xb::get_var("LLEIDO").l();
    return true;
  });
  EXPECT_TRUE(xb::eval("FINDLGLEER(@LLEIDO, ODLGPRUEBA)").l());
  EXPECT_FALSE(dlg->is_open());
  EXPECT_TRUE(seen_when_ending);
  EXPECT_TRUE(xb::get_var("LLEIDO").l());
  xb::release_var("LLEIDO");
  xb::declare_public("ODLGPRUEBA", Value(), true);
}

}  // namespace
