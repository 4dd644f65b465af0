// Pictures: how gets show values and read them back.
#include <gtest/gtest.h>

#include "kit/picture.h"
#include "xbase/dates.h"

namespace {

using kit::Picture;
using xb::Value;

// Each picture is parsed and applied: @E swaps the separators (1234.5 shows "1.234,50"), 12345
// overflows "999" into one star per place, @Z shows zero as blank, and a date of 0 shows empty.
TEST(Picture, FormatsValues) {
  struct Case {
    Value value;
    const char* picture;
    const char* shown;
  } cases[] = {
      {Value::num(1234.5, 10, 2), "@E 9,999.99", "1.234,50"},
      {Value::num(1234.5, 10, 2), "9,999.99", "1,234.50"},
      {Value::num(-12.5, 10, 2), "9,999.99", "-12.50"},
      {Value::num(5, 10, 0), "999", "5"},
      {Value::num(12345, 10, 0), "999", "***"},
      {Value::num(0, 10, 2), "@Z 9,999.99", ""},
      {Value::num(3.25, 10, 2), "", "3.25"},
      {Value::str("abc"), "@!", "ABC"},
      {Value::str("ñandú"), "@!", "ÑANDÚ"},
      {Value::str("12345678"), "@R 99-99-9999", "12-34-5678"},
      {Value::str("ab"), "!X", "Ab"},
      {Value::logical(true), "", "T"},
      {Value::logical(false), "Y", "N"},
      {Value::date(xb::ymd_to_day(2026, 3, 7)), "", "07-03-2026"},
      {Value::date(0), "", ""},
  };
  // An empty picture falls back to the value itself: 3.25 with 2 decimals shows "3.25", and true
  // shows "T".
  for (const auto& c : cases)
    EXPECT_EQ(kit::format_value(c.value, Picture::parse(c.picture)), c.shown) << c.picture;
}

// The result keeps the template's type, width and decimals; only its content comes from the text.
TEST(Picture, ReadsTextBackKeepingTypeAndWidth) {
  Value out;
  ASSERT_TRUE(kit::parse_value("1.234,50", Value::num(0, 10, 2), Picture::parse("@E 9,999.99"), out));
  EXPECT_DOUBLE_EQ(out.n(), 1234.5);
  EXPECT_EQ(out.width(), 10);
  EXPECT_EQ(out.dec(), 2);
  ASSERT_TRUE(kit::parse_value("-1,234.50", Value::num(0, 10, 2), Picture::parse("9,999.99"), out));
  EXPECT_DOUBLE_EQ(out.n(), -1234.5);
  // Empty text reads as 0, replacing the template's 7.
  ASSERT_TRUE(kit::parse_value("", Value::num(7, 5, 0), Picture(), out));
  EXPECT_DOUBLE_EQ(out.n(), 0);

  // @! upper-cases, and the result is padded to the template's width of 5.
  ASSERT_TRUE(kit::parse_value("pe", Value::str("     "), Picture::parse("@!"), out));
  EXPECT_EQ(out.s(), "PE   ");
  // Text longer than the template is cut to its width, 3 here.
  ASSERT_TRUE(kit::parse_value("toolong", Value::str("   "), Picture(), out));
  EXPECT_EQ(out.s(), "too");
  // @R template characters are dropped, keeping only the eight digits.
  ASSERT_TRUE(kit::parse_value("12-34-5678", Value::str("        "), Picture::parse("@R 99-99-9999"), out));
  EXPECT_EQ(out.s(), "12345678");

  // 2024 is a leap year, so 29 February is accepted.
  ASSERT_TRUE(kit::parse_value("29-02-2024", Value::date(0), Picture(), out));
  EXPECT_EQ(out.d(), xb::ymd_to_day(2024, 2, 29));
  // An all-blank date reads as day 0, not the template's 5.
  ASSERT_TRUE(kit::parse_value("  -  -    ", Value::date(5), Picture(), out));
  EXPECT_EQ(out.d(), 0);
  // 2023 has no 29 February, so parsing fails.
  EXPECT_FALSE(kit::parse_value("29-02-2023", Value::date(0), Picture(), out));

  // "s" reads as true for a logical.
  ASSERT_TRUE(kit::parse_value("s", Value::logical(false), Picture(), out));
  EXPECT_TRUE(out.l());
}

}  // namespace
