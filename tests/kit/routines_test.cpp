// The kit's routines by name, and dialogs held in xBase values.
#include <gtest/gtest.h>

#include "kit/dialog_object.h"
#include "kit/keyboard.h"
#include "kit/routines.h"
#include "kit/scripted_user.h"
#include "xbase/functions.h"

namespace {

// The scripted user's steps are used in order: the second "MSGYESNO" entry answers the MSGNOYES
// call, so that routine's box goes by the same window name.
TEST(Routines, MessageBoxesByName) {
  // Registered first so that call_function below can find MSGYESNO, MSGNOYES and MSGSTOP by name.
  kit::register_kit_routines();
  kit::ScriptedUser user;
  user.on("MSGYESNO").see("¿Seguro?").press("No");
  user.on("MSGYESNO").keys("{Enter}");  // MSGNOYES preselects "No"
  user.on("MSGSTOP").see("Archivo no encontrado: A.DBF").press("Aceptar");
  EXPECT_FALSE(xb::call_function("MSGYESNO", {xb::Value::str("¿Seguro?")}).l());
  EXPECT_FALSE(xb::call_function("MSGNOYES", {xb::Value::str("¿Seguro?")}).l());
  // MSGSTOP answers nothing: its result is nil rather than a logical.
  EXPECT_TRUE(xb::call_function("MSGSTOP", {xb::Value::str("Archivo no encontrado: A.DBF")}).is_nil());
  EXPECT_TRUE(user.done()) << user.report();
}

TEST(DialogObject, AnswersMessagesByName) {
  auto dlg = std::make_shared<kit::Dialog>("CAJA", "Procesando");
  dlg->say(3, "Espere...");
  xb::Value box = kit::dialog_value(dlg);
  xb::Value result;
  xb::Args none;
  // send reports whether the dialog knows the message and leaves any answer in result; LOPEN
  // answers true while the dialog is shown.
  ASSERT_TRUE(box.o()->send("SHOW", none, result));
  xb::Args text{xb::Value::integer(3), xb::Value::str("Listo")};
  ASSERT_TRUE(box.o()->send("SETTEXT", text, result));
  EXPECT_EQ(dlg->item(3).text(), "Listo");
  ASSERT_TRUE(box.o()->send("LOPEN", none, result));
  EXPECT_TRUE(result.l());
  ASSERT_TRUE(box.o()->send("CLOSE", none, result));
  EXPECT_FALSE(dlg->is_open());
  EXPECT_FALSE(box.o()->send("VOLAR", none, result));
  EXPECT_EQ(kit::dialog_of(box), dlg);
}

}  // namespace
