#include "xbase/keyboard.h"

#include <gtest/gtest.h>

#include "xbase/functions.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace {

using xb::Value;

Value call(const char* name, xb::Args args = {}) { return xb::call_function(name, args); }
int num(const Value& v) { return static_cast<int>(v.n()); }

// A block that counts its calls and keeps the arguments of the last one.
class CountingBlock : public xb::Block {
 public:
  Value call(xb::Args& args) override {
    ++calls;
    last_args = args;
    if (on_call) on_call();
    return Value();
  }
  int calls = 0;
  xb::Args last_args;
  std::function<void()> on_call;
};

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    xb::init_runtime();
    xb::clear_typeahead();
    xb::set_last_key(0);
    xb::restore_set_keys({});
    xb::set_key_wait_hook(nullptr);
  }
};

TEST_F(Keyboard, StuffedKeysComeOutInOrder) {
  xb::push_key('x');
  call("__KEYBOARD", {Value::str("ñ" "\r")});  // clears what was typed first
  EXPECT_EQ(num(call("NEXTKEY")), 0xF1);
  EXPECT_EQ(num(call("NEXTKEY")), 0xF1);  // peeking takes nothing
  EXPECT_EQ(num(call("INKEY")), 0xF1);
  EXPECT_EQ(num(call("LASTKEY")), 0xF1);
  xb::push_key(xb::K_F2);  // typed keys queue behind the stuffed ones
  EXPECT_EQ(num(call("INKEY")), xb::K_ENTER);
  int key = 0;
  EXPECT_TRUE(xb::take_key(key));
  EXPECT_EQ(key, xb::K_F2);
  EXPECT_EQ(num(call("LASTKEY")), xb::K_F2);
  EXPECT_EQ(num(call("INKEY")), 0);  // nothing waiting, no wait asked
  EXPECT_EQ(num(call("LASTKEY")), xb::K_F2);

  call("__KEYBOARD", {Value::array(std::vector<Value>{Value::integer(xb::K_ESC), Value::str("ab")})});
  EXPECT_EQ(xb::keys_waiting(), 3u);
  call("__KEYBOARD");  // CLEAR TYPEAHEAD
  EXPECT_EQ(xb::keys_waiting(), 0u);
  call("HB_KEYPUT", {Value::integer(xb::K_F10)});
  call("HB_KEYPUT", {Value::integer(xb::K_F12)});
  EXPECT_EQ(num(call("INKEY")), -9);
  EXPECT_EQ(num(call("INKEY")), -41);
}

TEST_F(Keyboard, InkeyWaitsThroughTheHook) {
  // Without a hook nothing can arrive, so even INKEY(0) returns.
  EXPECT_EQ(num(call("INKEY", {Value::integer(0)})), 0);
  int pumps = 0;
  xb::set_key_wait_hook([&](int timeout_ms) {
    EXPECT_EQ(timeout_ms, -1);  // INKEY(0): wait as long as it takes
    if (++pumps == 3) xb::push_key(xb::K_ESC);
    return true;
  });
  EXPECT_EQ(num(call("INKEY", {Value::integer(0)})), xb::K_ESC);
  EXPECT_EQ(pumps, 3);
  // A hook that says waiting cannot go on ends the wait with 0.
  xb::set_key_wait_hook([](int) { return false; });
  EXPECT_EQ(num(call("INKEY", {Value::integer(0)})), 0);
  xb::set_key_wait_hook([](int timeout_ms) {
    EXPECT_GT(timeout_ms, 0);
    EXPECT_LE(timeout_ms, 60000);
    xb::push_key('s');
    return true;
  });
  EXPECT_EQ(num(call("INKEY", {Value::integer(60)})), 's');
}

TEST_F(Keyboard, SetKeyReturnsThePreviousHandler) {
  auto f4 = std::make_shared<CountingBlock>();
  auto other = std::make_shared<CountingBlock>();
  EXPECT_TRUE(call("SETKEY", {Value::integer(xb::K_F4), Value::block(f4)}).is_nil());
  EXPECT_EQ(call("SETKEY", {Value::integer(xb::K_F4)}).b(), f4);  // read only
  EXPECT_EQ(call("SETKEY", {Value::integer(xb::K_F4), Value::block(other)}).b(), f4);
  EXPECT_EQ(call("SETKEY", {Value::integer(xb::K_F4), Value()}).b(), other);  // NIL removes
  EXPECT_TRUE(xb::get_set_key(xb::K_F4).is_nil());
}

TEST_F(Keyboard, HandlersRunWithCallerInfoAndNeverReenter) {
  auto f2 = std::make_shared<CountingBlock>();
  xb::set_key(xb::K_F2, Value::block(f2));
  f2->on_call = [&] { EXPECT_FALSE(xb::run_set_key(xb::K_F2)); };  // a wait state inside the handler
  xb::PrivateFrame frame("ZQFAC41");
  frame.set_line(120);
  EXPECT_TRUE(xb::run_set_key(xb::K_F2, "MCODIGO"));
  EXPECT_EQ(f2->calls, 1);
  ASSERT_EQ(f2->last_args.size(), 3u);
  EXPECT_EQ(f2->last_args[0].s(), "ZQFAC41");
  EXPECT_EQ(f2->last_args[1].n(), 120);
  EXPECT_EQ(f2->last_args[2].s(), "MCODIGO");
  EXPECT_FALSE(xb::run_set_key(xb::K_F3));
  EXPECT_TRUE(xb::run_set_key(xb::K_F2));  // free again once it returned
}

TEST_F(Keyboard, AllHandlersAreSavedAndRestored) {
  auto a = std::make_shared<CountingBlock>();
  auto b = std::make_shared<CountingBlock>();
  xb::set_key(xb::K_F2, Value::block(a));
  xb::set_key(xb::K_F12, Value::block(b));
  {
    xb::SetKeyGuard guard;
    xb::restore_set_keys({});  // clear them all, as a dialog does
    xb::set_key(xb::K_F5, Value::block(b));
    EXPECT_TRUE(xb::get_set_key(xb::K_F2).is_nil());
  }
  EXPECT_EQ(xb::get_set_key(xb::K_F2).b(), a);
  EXPECT_EQ(xb::get_set_key(xb::K_F12).b(), b);
  EXPECT_TRUE(xb::get_set_key(xb::K_F5).is_nil());

  // The same through HB_SETKEYSAVE.
  Value saved = call("HB_SETKEYSAVE", {Value()});  // returns them and clears all
  ASSERT_EQ(saved.a()->items.size(), 2u);
  EXPECT_TRUE(xb::save_set_keys().empty());
  call("HB_SETKEYSAVE", {saved});
  EXPECT_EQ(xb::get_set_key(xb::K_F2).b(), a);
  EXPECT_EQ(xb::get_set_key(xb::K_F12).b(), b);
}

TEST(KeyCodes, FunctionKeysFollowTheUsualNumbers) {
  const int want[] = {28, -1, -2, -3, -4, -5, -6, -7, -8, -9, -40, -41};
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(xb::function_key(n), want[n - 1]) << n;
}

}  // namespace
