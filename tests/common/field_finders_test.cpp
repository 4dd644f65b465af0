// The finders of the focused entry field seen from a running prompt dialog,
// F4 there, and messages sent to a dialog by expression.
#include <gtest/gtest.h>

#include <memory>

#include "common/prompt_dialog.h"
#include "kit/dialog.h"
#include "kit/dialog_object.h"
#include "kit/scripted_user.h"
#include "script_stand_in.h"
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
  common::LEER_DATOS(xb::eval("{{'Uno:', 'XA', 'G3'}, {'Dos:', 'XB', 'G1'}, {'Tres:', 'XC'}}"));
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(seen, (std::vector<std::string>{"XB", "XA", "XC", "NIL", ".T.", "G1", "G3"}));
  EXPECT_EQ(xb::get_var("XC").s().substr(0, 1), "Z");
  EXPECT_TRUE(xb::eval("READVAR()").is_nil());  // no window open
}

}  // namespace

namespace {

TEST(FieldFinders, F4InThePromptCallsTheDispatcherOnlyForLookupFields) {
  xb::init_runtime();
  static std::vector<std::string> calls;
  calls.clear();
  const bool ours = xb::register_function("ZQCONTRA", [](xb::Args& a) {
    calls.push_back((a.size() > 3 ? shown(a[3]) : "NIL") + "/" + (a.size() > 4 ? shown(a[4]) : "NIL"));
    return Value();
  });
  // With the program's own dispatcher, what it runs tells: the chart's
  // list script for the lookup field, nothing for the other.
  lookuptest::ScriptRunner scripts;
  xb::declare_public("XCTA", Value::str(std::string(20, ' ')), true);
  xb::declare_public("XNOTA", Value::str(std::string(10, ' ')), true);
  kit::ScriptedUser user;
  user.on("LEER_DATOS").focus(101).keys("{F4}").focus(102).keys("{F4}").press("C&ontinuar");
  common::LEER_DATOS(xb::eval("{{'Cuenta:', 'XCTA', 'G1'}, {'Nota:', 'XNOTA'}}"));
  ASSERT_TRUE(user.done()) << user.report();
  // The 10-character field does nothing.
  if (ours) {
    EXPECT_EQ(calls, std::vector<std::string>{"G1/XCTA"});
  } else {
    EXPECT_EQ(lookuptest::ScriptRunner::ran, (std::vector<std::string>{"ZQdetg1.ZQ", "ZQdetg.ZQ"}));
  }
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
  EXPECT_TRUE(xb::eval("FINDLGLEER(NIL, ODLGPRUEBA)").l());
  EXPECT_FALSE(dlg->is_open());
  xb::declare_public("ODLGPRUEBA", Value(), true);
}

}  // namespace
