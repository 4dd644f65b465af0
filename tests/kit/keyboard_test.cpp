// The keyboard port: key scripts, and a runtime port taking over the buffer.
#include <gtest/gtest.h>

#include <deque>

#include "kit/dialog.h"
#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "kit/msgbox.h"

namespace {

TEST(Keyboard, ParsesKeyScripts) {
  auto keys = kit::parse_keys("Añ{Enter}{esc}{F2}{F12}{LBrace}");
  ASSERT_TRUE(keys.has_value());
  EXPECT_EQ(*keys, (std::vector<int>{'A', 0xF1, kit::K_ENTER, kit::K_ESC, kit::K_F2, kit::K_F12, '{'}));
  EXPECT_FALSE(kit::parse_keys("{Nada}").has_value());
  EXPECT_FALSE(kit::parse_keys("{Enter").has_value());
}

TEST(Keyboard, AnInstalledPortFeedsWindowsAndHearsTypedKeys) {
  std::deque<int> buffer{kit::K_ENTER};
  std::vector<int> typed;
  kit::KeyboardPort port;
  port.take = [&]() -> std::optional<int> {
    if (buffer.empty()) return std::nullopt;
    int k = buffer.front();
    buffer.pop_front();
    return k;
  };
  port.push = [&](int k) { buffer.push_back(k); };
  port.clear = [&] { buffer.clear(); };
  port.typed = [&](int k) { typed.push_back(k); };
  kit::set_keyboard_port(port);
  EXPECT_EQ(kit::message_box({"MSGBOX", "Atención", "Texto", {"&Uno", "&Dos"}, 2}), 2);
  kit::set_keyboard_port({.take = nullptr, .push = nullptr, .clear = nullptr, .typed = nullptr,
                          .hot_key = nullptr});
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(typed, (std::vector<int>{kit::K_ENTER}));
}

}  // namespace

namespace {

TEST(Keyboard, WaitKeyTakesStuffedKeysThenTypedOnes) {
  kit::clear_keys();
  kit::stuff_key('x');
  kit::stuff_key(kit::K_ENTER);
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

}  // namespace
