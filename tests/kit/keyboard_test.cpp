// The kit and the runtime keyboard: key scripts, LASTKEY, INKEY's wait and
// wait_key.
#include <gtest/gtest.h>

#include "kit/dialog.h"
#include "kit/keyboard.h"
#include "kit/msgbox.h"
#include "kit/scripted_user.h"
#include "xbase/keyboard.h"

namespace {

TEST(Keyboard, ParsesKeyScripts) {
  auto keys = kit::parse_keys("Añ{Enter}{esc}{F2}{F12}{LBrace}");
  ASSERT_TRUE(keys.has_value());
  EXPECT_EQ(*keys, (std::vector<int>{'A', 0xF1, kit::K_ENTER, kit::K_ESC, kit::K_F2, kit::K_F12, '{'}));
  EXPECT_FALSE(kit::parse_keys("{Nada}").has_value());
  EXPECT_FALSE(kit::parse_keys("{Enter").has_value());
}

TEST(Keyboard, TypedKeysBecomeLastKeyWithoutFillingTheBuffer) {
  xb::clear_typeahead();
  kit::ScriptedUser user;
  user.on("MSGBOX").keys("{Tab}{Enter}");  // Tab moves to "Dos", Enter presses it
  EXPECT_EQ(kit::message_box({"MSGBOX", "Atención", "Texto", {"&Uno", "&Dos"}, 1}), 2);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::last_key(), kit::K_ENTER);
  EXPECT_EQ(xb::keys_waiting(), 0u);
}

TEST(Keyboard, WaitKeyTakesStuffedKeysThenTypedOnes) {
  xb::clear_typeahead();
  xb::push_key('x');
  xb::push_key(kit::K_ENTER);
  auto enter_or_esc = [](int k) { return k == kit::K_ENTER || k == kit::K_ESC; };
  EXPECT_EQ(kit::wait_key(enter_or_esc), kit::K_ENTER);  // 'x' is dropped

  // Nothing waits in the buffer: the key the user types in an open window ends the wait.
  kit::Dialog box("PAUSA", "Pausa");
  box.say(1, "Continuar. Salir <Esc>.");
  kit::ScriptedUser user;
  user.on("PAUSA").keys("a{Esc}");
  box.show();
  EXPECT_EQ(kit::wait_key(enter_or_esc), kit::K_ESC);
  EXPECT_TRUE(box.is_open());  // the wait took the Esc: the box did not close
  EXPECT_TRUE(user.done()) << user.report();
}

TEST(Keyboard, InkeyWaitsByPumpingTheKitsEvents) {
  xb::clear_typeahead();
  kit::Dialog box("INKEY", "Espera");
  box.say(1, "Pulse una tecla");
  kit::ScriptedUser user;
  user.on("INKEY").keys("s");
  box.show();
  EXPECT_EQ(xb::inkey(true, 0), 's');
  EXPECT_EQ(xb::last_key(), 's');
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::inkey(true, 0.01), 0);  // nothing more comes
}

}  // namespace
