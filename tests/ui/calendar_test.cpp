// The calendar dialog, the date helpers, OEMTOANSI and the banded gradient.
#include <gtest/gtest.h>

#include "kit/scripted_user.h"
#include "ui/calendar.h"
#include "ui/drawing.h"
#include "ui/oem.h"
#include "xbase/dates.h"
#include "xbase/functions.h"

namespace {

using xb::Value;

TEST(OemToAnsi, ConvertsOnlyTextsWithOemBytes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Canci\xA2n de a\xA4o nuevo", "Canción de año nuevo"},  // code page 850
      {"Canción ñandú ÁÉÍÓÚ", "Canción ñandú ÁÉÍÓÚ"},          // CP1252 accents untouched
      {"\x80 sin cambio", "\x80 sin cambio"},                   // 128 alone is not OEM
      {std::string("a\0\xA5", 3), std::string("a\0Ñ", 3)},     // zeros kept, same length
      {"Total \xC4\xC4 \x82xito", "Total -- éxito"},            // box drawing becomes ASCII
  };
  // Each case is converted through the string_view overload and must come back the same length as
  // it went in.
  for (const auto& c : cases) EXPECT_EQ(ui::OEMTOANSI(std::string_view(c.in)), c.out) << c.in;
  // Called by name with a number instead of text, OEMTOANSI answers an empty string.
  EXPECT_EQ(xb::call_function("OEMTOANSI", {Value::integer(5)}).s(), "");
  EXPECT_EQ(xb::call_function("OEMTOANSI", {Value::str("Direcci\xA2n")}).s(), "Dirección");
}

TEST(DateHelpers, DaysOfAMonth) {
  // Builds the day numbers that the date helpers take.
  auto d = [](int y, int m, int day) { return xb::ymd_to_day(y, m, day); };
  // 2000 is divisible by 400, so it is a leap year and February has 29 days. 1900 is divisible by
  // 100 but not by 400, so its February has 28.
  EXPECT_EQ(ui::NDIASMES(d(2000, 2, 10)), 29);
  EXPECT_EQ(ui::NDIASMES(d(1900, 2, 28)), 28);
  EXPECT_EQ(ui::NDIASMES(d(2026, 4, 30)), 30);
  // Day number 0 yields 0 instead of a month length.
  EXPECT_EQ(ui::NDIASMES(0), 0);
  // Given a bare month number, February counts as 28 days. A date uses its own year instead, so
  // February 2024 gives 29. A month of 13, or a string, gives 0.
  EXPECT_EQ(ui::LASTDAYOM(Value::integer(2)), 28);
  EXPECT_EQ(ui::LASTDAYOM(Value::integer(13)), 0);
  EXPECT_EQ(ui::LASTDAYOM(Value::integer(12)), 31);
  EXPECT_EQ(ui::LASTDAYOM(Value::date(d(2024, 2, 1))), 29);
  EXPECT_EQ(ui::LASTDAYOM(Value::str("2")), 0);
  EXPECT_EQ(xb::call_function("NDIASMES", {Value::date(d(2026, 11, 3))}).n(), 30);
}

TEST(PaintDegrade, TurnLightensOverTheTopHalfAndReturns) {
  const kit::Color start = kit::rgb(192, 192, 202);
  // 100 rows at one step each, with the turn, give 101 bands. Each band is one lighter up to the
  // middle and then goes back down to the start colour: 192 + 50 = 242 and 202 + 50 = 252 at band
  // 50.
  const auto bands = ui::degrade_bands(100, 1, start, true, true);
  ASSERT_EQ(bands.size(), 101u);
  EXPECT_EQ(bands.front(), start);
  EXPECT_EQ(bands[50], kit::rgb(242, 242, 252));
  EXPECT_EQ(bands.back(), start);
  for (size_t i = 1; i <= 50; ++i) EXPECT_EQ(bands[i].r, bands[i - 1].r + 1);
  // Without the turn the channels stop at their limits.
  const auto down = ui::degrade_bands(21, 1, kit::rgb(5, 100, 200), false, false);
  ASSERT_EQ(down.size(), 21u);  // 21 bands: n = 20 after the odd one is dropped
  // Over 20 darkening steps, red stops at 0 after five, while green goes from 100 to 80 and blue
  // from 200 to 180.
  EXPECT_EQ(down.back(), kit::rgb(0, 80, 180));
}

TEST(Calendar, YearNavigationAndAClickedDayAreReturned) {
  int y, m, d;
  // Today is split into year, month and day so that the expectations follow whatever date the test
  // runs on.
  xb::day_to_ymd(xb::today(), y, m, d);
  kit::ScriptedUser user;
  user.on("CALEND2")
      .see(ui::kMonthNames[m - 1])
      .call([&](kit::WindowView&) {
        // Inside the script callback, current() is the calendar dialog being shown.
        ui::CalendarDialog* cal = ui::CalendarDialog::current();
        ASSERT_NE(cal, nullptr);
        // The grid for today's month has the focus, and its selected day is today.
        EXPECT_EQ(cal->focused_grid(), m - 1);
        EXPECT_EQ(cal->grid(m - 1).day, xb::today());
        cal->ANOATRAS();
        EXPECT_EQ(cal->year_text(), std::to_string(y - 1));
        cal->MESADELANTE(11);  // December moves on to January
        EXPECT_EQ(cal->grid(11).month, 1);
        // Grid 1 is the February of the year before, after ANOATRAS. Clicking its day 14 picks
        // that date.
        cal->click_day(1, 14);
      })
      .see("Fecha seleccionada:")
      .see(std::to_string(y - 1))
      .press("Hoy")
      .see(std::to_string(y))
      .press("Salir");
  // The clicked date is returned, even though Hoy was pressed afterwards and moved the display
  // back to this year.
  EXPECT_EQ(ui::MICALENDAR(), xb::ymd_to_day(y - 1, 2, 14));
  EXPECT_TRUE(user.done()) << user.report();
}

TEST(Calendar, WithoutAClickReturnsToday) {
  kit::ScriptedUser user;
  // Escape leaves without any click, so today's date is returned.
  user.on("CALEND2").keys("{Esc}");
  EXPECT_EQ(xb::call_function("MICALENDAR").d(), xb::today());
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace
