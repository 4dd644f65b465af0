/*
 * Tests date handling in two parts. The day-number conversions are checked against an independent
 * calendar walk. The date functions are then checked through the stdtest helpers, first under the
 * defaults the tests rely on (dd-mm-yyyy, century on, epoch 1980), then with those settings
 * changed. The blank date is day number 0, and text that is not a valid date converts to it.
 */
#include <cstdio>
#include <regex>

#include "xbase/dates.h"
#include "xbase/std_dates.h"
#include "std_test_support.h"

namespace {
using namespace stdtest;

class Dates : public StdFunctions {};

// Every day of the calendar, walked one at a time by a plain month table:
// the day number conversions both ways and the DTOS digits must agree with
// the walk (leap years by the full Gregorian rule, 1600/2000 leap, 1900 not).
TEST(DayNumbers, AgreeWithACalendarWalkFromYearOneToYear9999) {
  // The first day must be positive, because 0 stands for the blank date.
  const int32_t first = xb::ymd_to_day(1, 1, 1);
  ASSERT_GT(first, 0);
  int32_t day = first;
  int mismatches = 0;
  for (int y = 1; y <= 9999; ++y) {
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int lengths[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m) {
      // day moves with d, so consecutive calendar days must get consecutive numbers.
      for (int d = 1; d <= lengths[m - 1]; ++d, ++day) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%04d%02d%02d", y, m, d);
        int yy = 0, mm = 0, dd = 0;
        xb::day_to_ymd(day, yy, mm, dd);
        // The buffer form writes exactly eight characters with no terminator, hence the string
        // built with length 8.
        char digits[8] = {};
        const bool wrote = xb::day_to_dtos(day, digits);
        const bool ok = xb::ymd_to_day(y, m, d) == day && yy == y && mm == m && dd == d && wrote &&
                        std::string(digits, 8) == expected && xb::day_to_dtos(day) == expected &&
                        xb::dtos_to_day(expected) == day;
        // All mismatches are counted, but only the first five are reported, to keep the output
        // short.
        if (!ok && ++mismatches <= 5) ADD_FAILURE() << "day " << day << " (" << expected << ")";
      }
      // The day after the end of each month must be rejected with 0; in a leap year that is 30
      // February, otherwise 29 February.
      EXPECT_EQ(xb::ymd_to_day(y, m, lengths[m - 1] + 1), 0) << y << "-" << m;  // one past the month
    }
  }
  EXPECT_EQ(mismatches, 0);
  // Past the calendar: no eight-digit text, the long form instead.
  char untouched[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  // After the walk, day is one past the last day of year 9999. The buffer form then refuses and
  // leaves the buffer untouched.
  EXPECT_FALSE(xb::day_to_dtos(day, untouched));
  EXPECT_EQ(std::string(untouched, 8), "xxxxxxxx");
  // The string form writes the five-digit year instead of failing.
  EXPECT_EQ(xb::day_to_dtos(day), "100000101");
  // Texts that are no date.
  for (const char* bad : {"2024 315", "2024-3-1", "20241301", "20240000", "0000010a", "2024031"})
    EXPECT_EQ(xb::dtos_to_day(bad), 0) << bad;
}

TEST_F(Dates, TextsUnderTheProgramDefaults) {
  // Under dd-mm-yyyy a day that does not exist, such as 29-02 in a non-leap year, parses to the
  // blank date, like empty or blank text.
  run_cases({
      {"CTOD", {C("15-03-2024")}, D(2024, 3, 15)},
      {"CTOD", {C("29-02-2024")}, D(2024, 2, 29)},
      {"CTOD", {C("29-02-2023")}, BlankDate()},
      {"CTOD", {C("")}, BlankDate()},
      {"CTOD", {C("  -  -    ")}, BlankDate()},
      {"DTOC", {D(2024, 3, 5)}, C("05-03-2024")},
      {"DTOC", {BlankDate()}, C("  -  -    ")},
      {"DTOS", {D(2024, 3, 5)}, C("20240305")},
      {"DTOS", {BlankDate()}, C("        ")},
      {"DTOS", {D(1, 1, 9)}, C("00010109")},
      {"DTOS", {D(9999, 12, 31)}, C("99991231")},
      {"DTOS", {xb::Value::date(xb::ymd_to_day(9999, 12, 31) + 1)}, C("100000101")},
      {"STOD", {C("20240315")}, D(2024, 3, 15)},
      {"STOD", {C("20240230")}, BlankDate()},
      {"STOD", {C("        ")}, BlankDate()},
      {"STOD", {C("")}, BlankDate()},
  });
}

// With century off, years print with two digits, and CTOD places two-digit years in the hundred
// years starting at the epoch: 80 gives 1980 and 79 gives 2079.
TEST_F(Dates, CenturyEpochAndFormat) {
  xb::settings().century = false;
  run_cases({
      {"DTOC", {D(2024, 3, 15)}, C("15-03-24")},
      {"DTOC", {BlankDate()}, C("  -  -  ")},
      // EPOCH 1980: two-digit years fall in 1980..2079.
      {"CTOD", {C("15-03-80")}, D(1980, 3, 15)},
      {"CTOD", {C("15-03-79")}, D(2079, 3, 15)},
      {"CTOD", {C("15-03-24")}, D(2024, 3, 15)},
  });
  // Epoch 1950 moves the window: 49 gives 2049 and 50 gives 1950.
  xb::settings().epoch = 1950;
  run_cases({
      {"CTOD", {C("01-01-49")}, D(2049, 1, 1)},
      {"CTOD", {C("01-01-50")}, D(1950, 1, 1)},
  });
  xb::settings().century = true;
  // The format order governs both the output of DTOC and the parsing of CTOD.
  xb::settings().date_format = "mm/dd/yyyy";
  run_cases({
      {"DTOC", {D(2024, 3, 15)}, C("03/15/2024")},
      {"CTOD", {C("03/15/2024")}, D(2024, 3, 15)},
  });
}

TEST_F(Dates, PartsAndSpanishNames) {
  // DOW numbers Sunday as 1, so a Friday is 6; day and month names are in Spanish.
  run_cases({
      {"DAY", {D(2024, 3, 15)}, N(15)},
      {"MONTH", {D(2024, 3, 15)}, N(3)},
      {"YEAR", {D(2024, 3, 15)}, N(2024)},
      {"DOW", {D(2024, 3, 15)}, N(6)},
      {"CDOW", {D(2024, 3, 15)}, C("Viernes")},
      {"CDOW", {D(2024, 9, 1)}, C("Domingo")},
      {"CDOW", {D(2000, 1, 1)}, C("Sábado")},
      {"CDOW", {D(2024, 3, 13)}, C("Miércoles")},
      {"CMONTH", {D(2024, 1, 31)}, C("Enero")},
      {"CMONTH", {D(2024, 9, 1)}, C("Septiembre")},
      {"CMONTH", {D(2024, 12, 1)}, C("Diciembre")},
      // The blank date has no parts and no names.
      {"DAY", {BlankDate()}, N(0)},
      {"MONTH", {BlankDate()}, N(0)},
      {"YEAR", {BlankDate()}, N(0)},
      {"DOW", {BlankDate()}, N(0)},
      {"CDOW", {BlankDate()}, C("")},
      {"CMONTH", {BlankDate()}, C("")},
  });
}

TEST_F(Dates, ClockReadings) {
  Value t = call("TIME", {});
  EXPECT_TRUE(std::regex_match(t.s(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))) << t.s();
  Value s = call("SECONDS", {});
  EXPECT_GE(s.n(), 0.0);
  EXPECT_LT(s.n(), 86400.0);
  // SECONDS carries two decimals.
  EXPECT_EQ(s.dec(), 2);
  EXPECT_EQ(call("DATE", {}).d(), xb::today());
}

TEST_F(Dates, BadArgumentsRaiseErrors) {
  // Each of these functions rejects an argument of the wrong type with EG_ARG.
  EXPECT_EQ(error_code_of("DTOC", {C("15-03-2024")}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("CTOD", {D(2024, 1, 1)}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("YEAR", {N(2024)}), xb::EG_ARG);
}

}  // namespace
