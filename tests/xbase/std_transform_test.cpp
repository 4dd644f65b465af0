/*
 * Checks TRANSFORM through the call-by-name path, with one table of rows for each kind of picture:
 * numeric templates, overflow, European separators, @ functions, text, dates and logicals, then
 * NIL and bad arguments. Each row passes the value and its picture as a character value and
 * compares the whole result text, padding included. The StdFunctions fixture puts the settings
 * back after each test, so the CENTURY change made below does not reach other tests.
 */
#include "xbase/transform.h"
#include "std_test_support.h"

namespace {
using namespace stdtest;

class Transform : public StdFunctions {};

// The picture is always passed as a character value, so a NIL or numeric picture can't be written
// as a Row; NilAndBadValues calls TRANSFORM directly for those.
struct Row {
  Value value;
  const char* picture;
  const char* expected;
};

// Unlike run_cases, no XbError is caught here, so a row that raises an error ends the whole test
// instead of failing just that row.
void run_rows(const std::vector<Row>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    Value got = call("TRANSFORM", {rows[i].value, C(rows[i].picture)});
    EXPECT_EQ(got.s(), rows[i].expected) << "row " << i << " picture \"" << rows[i].picture << "\"";
  }
}

// The result is as wide as the template: 1234.5 through "999,999.99" fills ten positions, and the
// two unused leading positions, the comma included, turn into spaces. Text after the template,
// such as "%" or " bytes", is copied as it stands.
TEST_F(Transform, NumericTemplates) {
  run_rows({
      {N(1234.5), "999,999.99", "  1,234.50"},
      {N(-1234.5), "999,999.99", " -1,234.50"},
      {N(1234567.891), "9,999,999.99", "1,234,567.89"},
      {N(-123), "9,999", " -123"},
      {N(12), "@ 99,999", "    12"},
      {N(12.5), "99.99", "12.50"},
      {N(0.5), "999.99", "  0.50"},
      {N(0.5), ".99", ".50"},
      {N(0), "999.99", "  0.00"},
      {N(5.5), "@ 99.999", " 5.500"},
      {N(2.675), "9.99", "2.68"},
      {N(1.005), "@K 9.99", "1.01"},
      {N(16), "999.99%", " 16.00%"},
      {N(1234567), "9,999,999 bytes", "1,234,567 bytes"},
      {N(42), "##,###", "    42"},
      {N(123), "$$$$$", "$$123"},
      {N(123), "*****", "**123"},
      {N(1234.5), "##,###,###,###,###.##", "             1,234.50"},
      {N(9999999999999.99), "@( 9,999,999,999,999.99", "9,999,999,999,999.99"},
  });
}

// When the rounded value doesn't fit, every digit position turns to '*' and the literals stay. A
// negative number also needs a free position for its sign, so -12.5 overflows "99.99".
TEST_F(Transform, NumericOverflowShowsAsterisks) {
  run_rows({
      {N(123.456), "99.99", "**.**"},
      {N(-12.5), "99.99", "**.**"},  // no room for the sign
      {N(1234567), "99,999", "**,***"},
      {N(99.995), "99.99", "**.**"},  // rounding carries into a new digit
      {N(-0.5), ".99", ".**"},
  });
}

TEST_F(Transform, EuropeanNumbers) {
  run_rows({
      {N(1234567.891), "@E 9,999,999.99", "1.234.567,89"},
      {N(1234.5), "@E 999,999.99", "  1.234,50"},
      {N(-1234.5), "@E 999,999.99", " -1.234,50"},
      {N(0.25), "@E 9.99", "0,25"},
      {N(1234.5, -1, 2), "@E", "      1234,50"},
  });
}

// A value that rounds to zero under @Z turns into blanks of the template's width. Without a
// template, the number takes its STR width, which is ten for N(10).
TEST_F(Transform, NumericFunctions) {
  run_rows({
      {N(0), "@Z 999.99", "      "},
      {N(0.001), "@Z 999.99", "      "},  // rounds to zero
      {N(5), "@Z 999.99", "  5.00"},
      {N(-1234.5), "@( 999,999.99", "( 1,234.50)"},
      {N(1234.5), "@( 999,999.99", "  1,234.50"},
      {N(-0.5), "@( 99.99", "(0.50)"},
      {N(-1234.5), "@) 999,999.99", " (1,234.50)"},
      {N(-123456.5), "@( 999,999.99", "(**,***.**)"},
      {N(-1234.5), "@(E 999,999.99", "( 1.234,50)"},
      {N(-5), "@( $$$$.99", "($$5.00)"},
      {N(-12345), "@) 99999", "(****)"},
      {N(-1234.5), "@( 99,999,999.99", "(    1,234.50)"},
      {N(1234.5), "@B 999,999.99", "1,234.50  "},
      {N(5), "@C 999", "  5 CR"},
      {N(-5), "@C 999", " -5"},
      {N(-5), "@X 999", "  5 DB"},
      {N(5), "@X 999", "  5"},
      // Without a template the number keeps its STR form.
      {N(-42), "@(", "(       42)"},
      {N(10), "", "        10"},
      {N(12.5, 8, 2), "", "   12.50"},
      {N(0, 8, 2), "@Z", "        "},
  });
}

// Without @R, a literal in the template takes the place of an input character. "12345678" through
// "999-9999" keeps "123", puts '-' where the '4' was, then "5678". With @R, literals are added and
// every input character is kept.
TEST_F(Transform, TextTemplatesAndFunctions) {
  run_rows({
      {C("abc"), "@!", "ABC"},
      {C("ñandú"), "@!", "ÑANDÚ"},
      {C("ñandú"), "@K!S30", "ÑANDÚ"},
      {C("abc"), "", "abc"},
      {C("abc"), "!XX", "Abc"},
      {C("abc"), "@! XXX", "ABC"},
      {C("abcdef"), "XX", "ab"},
      {C("a"), "XXX", "a  "},
      {C("12345678"), "@R 99-999-999", "12-345-678"},
      {C("12345678"), "999-9999", "123-5678"},  // without R the literal takes a position
      {C("0123456789"), "@R (###)##########", "(012)3456789   "},
      {C("07ab"), "@R! 99:XX:XXXXXXXX", "07:AB:        "},
      {C("07:AB:12345678"), "@K! 99:XX:XXXXXXXX", "07:AB:12345678"},
  });
}

TEST_F(Transform, DatesAndLogicals) {
  run_rows({
      {D(2024, 3, 15), "", "15-03-2024"},
      {D(2024, 3, 15), "@D", "15-03-2024"},
      {D(2024, 3, 15), "@E", "15/03/2024"},
      {BlankDate(), "@D", "  -  -    "},
      {BlankDate(), "@E", "  /  /    "},
      {L(true), "", "T"},
      {L(false), "", "F"},
      {L(true), "Y", "Y"},
      {L(false), "Y", "N"},
      {L(false), "@R Y", "N"},
  });
  // With CENTURY off, the year of a date shows two digits under both @D and @E.
  xb::settings().century = false;
  run_rows({
      {D(2024, 3, 15), "@E", "15/03/24"},
      {D(2024, 3, 15), "@D", "15-03-24"},
  });
}

TEST_F(Transform, NilAndBadValues) {
  // A NIL picture gives the number's ten-wide STR form, just as an empty picture does. An array
  // value or a numeric picture raises EG_ARG.
  EXPECT_EQ(call("TRANSFORM", {NIL(), C("999")}).s(), "");
  EXPECT_EQ(call("TRANSFORM", {N(5), NIL()}).s(), "         5");
  EXPECT_EQ(error_code_of("TRANSFORM", {A({}), C("")}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("TRANSFORM", {N(1), N(2)}), xb::EG_ARG);
}

}  // namespace
