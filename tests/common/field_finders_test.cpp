// The finders of the focused entry field, seen from a running prompt dialog.
#include <gtest/gtest.h>

#include "common/prompt_dialog.h"
#include "kit/scripted_user.h"
#include "xbase/eval.h"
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
