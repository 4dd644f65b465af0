// Month arithmetic and the weekday and month names.
#include <gtest/gtest.h>

#include "common/date_text.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

int32_t day(int y, int m, int d) { return xb::ymd_to_day(y, m, d); }

TEST(FtMadd, MonthEndsAndLeapYears) {
  struct Case {
    int32_t from;
    int months;
    bool eom;
    int32_t to;
  } cases[] = {
      {day(2026, 1, 31), 1, false, day(2026, 2, 28)},  {day(2024, 1, 31), 1, false, day(2024, 2, 29)},
      {day(2026, 3, 31), -1, false, day(2026, 2, 28)}, {day(2026, 2, 28), 1, true, day(2026, 3, 31)},
      {day(2026, 2, 27), 1, true, day(2026, 3, 27)},   {day(2026, 4, 30), 1, true, day(2026, 5, 31)},
      {day(2026, 4, 30), 1, false, day(2026, 5, 30)},  {day(2024, 2, 29), 12, true, day(2025, 2, 28)},
      {day(2026, 11, 15), 3, false, day(2027, 2, 15)}, {day(2026, 1, 10), -13, false, day(2024, 12, 10)},
      {day(2026, 6, 30), 0, false, day(2026, 6, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(xb::day_to_text(c.from) + " " + std::to_string(c.months) + (c.eom ? " fin" : ""));
    EXPECT_EQ(xb::call_function("FT_MADD", {Value::date(c.from), Value::integer(c.months), Value::logical(c.eom)}).d(),
              c.to);
  }
  EXPECT_EQ(xb::call_function("FT_MADD").d(), xb::today());
}

TEST(DateNames, FixedWidthNamesOfDaysAndMonths) {
  EXPECT_EQ(common::MESSTR(Value::str("15-09-2026")), "Septiembre");
  EXPECT_EQ(common::MESSTR(Value::str("01-05-2026")), "Mayo      ");
  EXPECT_EQ(common::DIASTR(Value::str("16-12-2026")), "Miercoles");
  EXPECT_EQ(common::DIASTR(Value::date(day(2026, 12, 19))), "Sábado   ");
  EXPECT_EQ(common::DIASTR(Value::date(day(2026, 12, 13))), "Domingo  ");
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(common::month_name(m).size(), 10u) << m;
  for (int d = 0; d < 7; ++d) EXPECT_EQ(common::DIASTR(Value::date(day(2026, 12, 13) + d)).size(), 9u) << d;
  // By default the working date.
  xb::declare_public("G_FECHA", Value::str("03-02-2026"), true);
  EXPECT_EQ(xb::call_function("MESSTR").s(), "Febrero   ");
  EXPECT_EQ(xb::call_function("DIASTR").s(), "Martes   ");
  EXPECT_EQ(common::MESSTR(Value::str("  -  -    ")), std::string(10, ' '));
}

TEST(Quistr, RemovesTheFirstOccurrenceOnly) {
  EXPECT_EQ(xb::call_function("QUISTR", {Value::str("CON,COB,CON"), Value::str("CON,")}).s(), "COB,CON");
  EXPECT_EQ(common::QUISTR("ABC", "X"), "ABC");
  EXPECT_EQ(common::QUISTR("ABC", ""), "ABC");
}

}  // namespace
