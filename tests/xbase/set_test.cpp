/*
 * Exercises the SET function by setting number. One argument reads the setting, and a second
 * argument changes it and returns the previous value. The fixture copies the whole Settings object
 * in SetUp and writes it back in TearDown, so each test's changes do not reach the next test.
 */
#include "xbase/std_set.h"

#include <gtest/gtest.h>

#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/settings.h"

namespace {

using xb::Value;

// Reading form: only the setting number is passed.
Value set(int n) { return xb::call_function("SET", {Value::integer(n)}); }
// Changing form: the result is the value in force before the change.
Value set(int n, Value v) { return xb::call_function("SET", {Value::integer(n), std::move(v)}); }

class Set : public ::testing::Test {
 protected:
  void SetUp() override {
    xb::init_runtime();
    saved_ = xb::settings();
  }
  void TearDown() override { xb::settings() = saved_; }
  xb::Settings saved_;
};

TEST_F(Set, LogicalSwitchesTakeLogicalsOrOnOff) {
  const int switches[] = {xb::_SET_EXACT, xb::_SET_FIXED, xb::_SET_SOFTSEEK, xb::_SET_DELETED,
                          xb::_SET_EXCLUSIVE, xb::_SET_UNIQUE, xb::_SET_CONFIRM};
  for (int n : switches) {
    SCOPED_TRACE(n);
    // Each switch starts from whatever it currently holds, so the test does not rely on its
    // default.
    bool before = set(n).l();
    EXPECT_EQ(set(n, Value::logical(!before)).l(), before);  // returns the old value
    EXPECT_EQ(set(n).l(), !before);
    set(n, Value::str("on"));
    EXPECT_TRUE(set(n).l());
    set(n, Value::str("OFF"));
    EXPECT_FALSE(set(n).l());
    set(n, Value::integer(1));  // wrong type: no change
    // The integer is neither logical nor on/off text, so the switch keeps the OFF set just before
    // it.
    EXPECT_FALSE(set(n).l());
  }
  set(xb::_SET_EXACT, Value::logical(true));
  EXPECT_TRUE(xb::settings().exact);
  set(xb::_SET_DELETED, Value::logical(false));
  EXPECT_FALSE(xb::settings().deleted);
}

TEST_F(Set, NumbersAndTexts) {
  // The returned 2 and 1980 are the values in force after init_runtime.
  EXPECT_EQ(set(xb::_SET_DECIMALS, Value::integer(4)).n(), 2);
  EXPECT_EQ(xb::settings().decimals, 4);
  EXPECT_EQ(set(xb::_SET_EPOCH, Value::integer(1950)).n(), 1980);
  EXPECT_EQ(xb::settings().epoch, 1950);
  set(xb::_SET_DEFAULT, Value::str("EMPRESA1\\"));
  EXPECT_EQ(xb::settings().default_path, "EMPRESA1\\");
  set(xb::_SET_PATH, Value::str("A;B"));
  EXPECT_EQ(set(xb::_SET_PATH).s(), "A;B");
  // Kept-only switches read back what was stored.
  EXPECT_EQ(set(xb::_SET_CURSOR, Value::integer(0)).n(), 1);
  EXPECT_EQ(set(xb::_SET_CURSOR).n(), 0);
  // A setting number that is not known yields NIL.
  EXPECT_TRUE(set(999).is_nil());
}

TEST_F(Set, DateFormatCarriesTheCentury) {
  int32_t day = xb::ymd_to_day(2024, 12, 31);
  EXPECT_EQ(set(xb::_SET_DATEFORMAT).s(), "dd-mm-yyyy");
  EXPECT_EQ(xb::day_to_text(day), "31-12-2024");
  // SETCENTURY returns the old value, true. Turning century off shortens yyyy to yy in the date
  // format itself.
  EXPECT_TRUE(xb::call_function("SETCENTURY", {Value::logical(false)}).l());
  EXPECT_EQ(set(xb::_SET_DATEFORMAT).s(), "dd-mm-yy");
  EXPECT_EQ(xb::day_to_text(day), "31-12-24");
  // __SETCENTURY accepts the text ON and returns the previous state, false at this point.
  EXPECT_FALSE(xb::call_function("__SETCENTURY", {Value::str("ON")}).l());
  EXPECT_EQ(xb::day_to_text(day), "31-12-2024");

  // A format with a two-digit year clears the century flag, and the old format comes back as the
  // result.
  EXPECT_EQ(set(xb::_SET_DATEFORMAT, Value::str("mm/dd/yy")).s(), "dd-mm-yyyy");
  EXPECT_FALSE(xb::settings().century);
  EXPECT_EQ(xb::day_to_text(day), "12/31/24");
  set(xb::_SET_DATEFORMAT, Value::str("yyyy.mm.dd"));
  // With no argument SETCENTURY only reads; the four-digit yyyy in the format set above has turned
  // century on.
  EXPECT_TRUE(xb::call_function("SETCENTURY").l());
  EXPECT_EQ(xb::day_to_text(day), "2024.12.31");
}

}  // namespace
