// Pass-through routines reached by name.
#include <gtest/gtest.h>

#include "kit/dialog.h"
#include "ui/objects.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

// VSOPCION hands back its argument unchanged, and DUMMY2 and RDDSYS return NIL.
TEST(Misc, PassThroughRoutines) {
  EXPECT_EQ(xb::call_function("VSOPCION", {Value::str("abc")}).s(), "abc");
  EXPECT_TRUE(xb::call_function("DUMMY2").is_nil());
  EXPECT_TRUE(xb::call_function("RDDSYS").is_nil());
  // Another program may run beside the tests: only the public is checked.
  const Value other = xb::call_function("ISDOUBLEDWIN2");
  ASSERT_TRUE(other.is_logical());
  EXPECT_EQ(xb::get_var("LSEGUIRWIN").l(), other.l());
}

TEST(Misc, DataobjetoSendsAMessageAndRestauraclrsayResetsALabel) {
  kit::Dialog dlg("PRUEBA", "Prueba");
  Value label = ui::say_object(dlg.say(1, "Antes"));
  // DATAOBJETO sends the named message with the value to the object; a leading underscore assigns
  // a data member.
  xb::call_function("DATAOBJETO", {label, Value::str("SetText"), Value::str("Después")});
  EXPECT_EQ(dlg.item(1).text(), "Después");
  xb::call_function("DATAOBJETO", {label, Value::str("_Cargo"), Value::logical(true)});
  // RESTAURACLRSAY puts the label's cargo back to .F.
  xb::call_function("RESTAURACLRSAY", {label});
  xb::Args none;
  Value cargo;
  label.o()->send("CARGO", none, cargo);
  EXPECT_TRUE(cargo.is_logical());
  EXPECT_FALSE(cargo.l());
}

}  // namespace
