// Dialogs driven through the real widgets by the scripted user.
#include <gtest/gtest.h>

#include "kit/dialog.h"
#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "xbase/memvars.h"

namespace {

TEST(Dialog, ModalDialogAnsweredByScriptedUser) {
  xb::PrivateFrame frame("TEST");
  xb::declare_private("MNOMBRE", xb::Value::str("          "));
  kit::ScriptedUser user;
  user.on("PRUEBA1").set(102, "josé").press("Aceptar");

  kit::Dialog dlg("PRUEBA1", "Datos del cliente");
  dlg.say(101, "Nombre:");
  dlg.get(102, kit::bind_var("MNOMBRE")).picture("@!");
  dlg.button(1, "&Aceptar", [&] { dlg.end(1); });
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
  EXPECT_EQ(dlg.activate(), 1);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("MNOMBRE").s(), "JOSÉ      ");
}

}  // namespace
