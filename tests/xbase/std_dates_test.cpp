#include <regex>

#include "xbase/std_dates.h"
#include "std_test_support.h"

namespace {
using namespace stdtest;

class Dates : public StdFunctions {};

TEST_F(Dates, TextsUnderTheProgramDefaults) {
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
  xb::settings().epoch = 1950;
  run_cases({
      {"CTOD", {C("01-01-49")}, D(2049, 1, 1)},
      {"CTOD", {C("01-01-50")}, D(1950, 1, 1)},
  });
  xb::settings().century = true;
  xb::settings().date_format = "mm/dd/yyyy";
  run_cases({
      {"DTOC", {D(2024, 3, 15)}, C("03/15/2024")},
      {"CTOD", {C("03/15/2024")}, D(2024, 3, 15)},
  });
}

TEST_F(Dates, PartsAndSpanishNames) {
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
  EXPECT_EQ(s.dec(), 2);
  EXPECT_EQ(call("DATE", {}).d(), xb::today());
}

TEST_F(Dates, BadArgumentsRaiseErrors) {
  EXPECT_EQ(error_code_of("DTOC", {C("15-03-2024")}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("CTOD", {D(2024, 1, 1)}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("YEAR", {N(2024)}), xb::EG_ARG);
}

}  // namespace
