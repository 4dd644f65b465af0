/*
 * Tests numeric formatting and arithmetic. STR, STRZERO, VAL, ROUND and the math functions are
 * checked through the stdtest helpers, and number_format is called directly. N(value, width, dec)
 * builds a number that carries its own display width and decimals, with -1 as the width leaving
 * the default. Two randomized tests build decimal texts from fixed seeds and work out the expected
 * rounded text by integer arithmetic on the written digits. format_number and round_decimal must
 * agree with it, so rounding follows the written decimal digits, not the binary double.
 */
#include <random>

#include "xbase/number_format.h"
#include "xbase/std_numbers.h"
#include "std_test_support.h"

namespace {
using namespace stdtest;

class Numbers : public StdFunctions {};

TEST_F(Numbers, StrWidthsDecimalsRoundingAndOverflow) {
  // Default width example: 1.5 with one decimal is 10 + 1 + 1 = 12 characters. A value with more
  // than 10 integer digits gets a 20-character field instead of asterisks.
  run_cases({
      // Default widths: 10 for the integer part, decimals add dec + 1.
      {"STR", {N(10)}, C("        10")},
      {"STR", {N(-5)}, C("        -5")},
      {"STR", {N(1.5, -1, 1)}, C("         1.5")},
      {"STR", {N(3.14159, -1, 5)}, C("         3.14159")},
      {"STR", {N(2.5, -1, 2)}, C("         2.50")},
      {"STR", {N(9999999999.0)}, C("9999999999")},
      {"STR", {N(-999999999.0)}, C("-999999999")},
      {"STR", {N(12345678901.0)}, C("         12345678901")},
      {"STR", {N(-1000000000.0)}, C("         -1000000000")},
      // A field's own width and decimals.
      {"STR", {N(12.5, 8, 2)}, C("   12.50")},
      // Explicit width; decimals 0 unless given.
      {"STR", {N(1.5, -1, 1), N(5)}, C("    2")},
      {"STR", {N(2.5, -1, 1), N(5)}, C("    3")},
      {"STR", {N(-2.5, -1, 1), N(5)}, C("   -3")},
      {"STR", {N(1234.5), N(7), N(2)}, C("1234.50")},
      {"STR", {N(42), N(5), N(0)}, C("   42")},
      // Half away from zero on the decimal digits, not the binary value.
      {"STR", {N(2.675), N(6), N(2)}, C("  2.68")},
      {"STR", {N(-2.675), N(6), N(2)}, C(" -2.68")},
      {"STR", {N(1.005), N(6), N(2)}, C("  1.01")},
      {"STR", {N(2.665), N(6), N(2)}, C("  2.67")},
      {"STR", {N(1.0049), N(6), N(2)}, C("  1.00")},
      {"STR", {N(0.125), N(5), N(2)}, C(" 0.13")},
      {"STR", {N(1234567.125), N(12), N(2)}, C("  1234567.13")},
      {"STR", {N(0.285 * 3), N(6), N(2)}, C("  0.86")},
      {"STR", {N(0.1 + 0.2), N(10), N(2)}, C("      0.30")},
      {"STR", {N(99.995), N(6), N(2)}, C("100.00")},
      {"STR", {N(9999999999999.99), N(16), N(2)}, C("9999999999999.99")},
      {"STR", {N(-0.001), N(5), N(2)}, C(" 0.00")},
      // Overflow is asterisks of the requested width.
      {"STR", {N(12345), N(3)}, C("***")},
      {"STR", {N(1234.5), N(6), N(2)}, C("******")},
      {"STR", {N(-100), N(3)}, C("***")},
      {"STR", {N(99.995), N(5), N(2)}, C("*****")},
      {"STR", {N(1e300), N(10)}, C("**********")},
  });
}

TEST_F(Numbers, StrOfInfinityIsAsterisks) {
  // LOG(0) is negative infinity, and STR prints asterisks for it instead of digits.
  EXPECT_EQ(call("STR", {call("LOG", {N(0)})}).s(), std::string(13, '*'));
}

TEST_F(Numbers, StrzeroValRound) {
  // STRZERO fills with zeros after any sign, so -5 in width 4 is -005. Overflow still gives
  // asterisks.
  run_cases({
      {"STRZERO", {N(5), N(4)}, C("0005")},
      {"STRZERO", {N(-5), N(4)}, C("-005")},
      {"STRZERO", {N(12.5), N(6), N(2)}, C("012.50")},
      {"STRZERO", {N(7)}, C("0000000007")},
      {"STRZERO", {N(12345), N(3)}, C("***")},
      {"STRZERO", {N(1234567), N(7)}, C("1234567")},

      {"VAL", {C("12.345")}, N(12.345, -1, 3)},
      {"VAL", {C("  -7.50xyz")}, N(-7.5, -1, 2)},
      {"VAL", {C("+3")}, N(3)},
      {"VAL", {C(".5")}, N(0.5, -1, 1)},
      {"VAL", {C("1,5")}, N(1)},
      {"VAL", {C("abc")}, N(0)},
      {"VAL", {C("")}, N(0)},
      {"VAL", {C("   ")}, N(0)},
      {"VAL", {C("0012")}, N(12)},

      {"ROUND", {N(2.675), N(2)}, N(2.68, -1, 2)},
      {"ROUND", {N(1.005), N(2)}, N(1.01, -1, 2)},
      {"ROUND", {N(-1.005), N(2)}, N(-1.01, -1, 2)},
      {"ROUND", {N(2.5), N(0)}, N(3)},
      {"ROUND", {N(-2.5), N(0)}, N(-3)},
      {"ROUND", {N(0.5), N(0)}, N(1)},
      {"ROUND", {N(1234.5678), N(-2)}, N(1200)},
      {"ROUND", {N(1250), N(-2)}, N(1300)},
      {"ROUND", {N(0.285 * 3), N(2)}, N(0.86, -1, 2)},
      {"ROUND", {N(1.23456789), N(8)}, N(1.23456789, -1, 8)},
      {"ROUND", {N(-0.004), N(2)}, N(0.0, -1, 2)},
  });
}

TEST_F(Numbers, IntModAbsMaxMinAndFunctions) {
  // INT cuts toward zero. For the product 0.29 * 100 it must still give 29, despite the binary
  // value just below.
  run_cases({
      {"INT", {N(2.9, -1, 1)}, N(2)},
      {"INT", {N(-2.9, -1, 1)}, N(-2)},
      {"INT", {N(0.29 * 100)}, N(29)},  // 28.999999999999996 as a double
      {"FLOOR", {N(-2.5)}, N(-3)},
      {"CEILING", {N(2.1)}, N(3)},

      // MOD takes the sign of the divisor.
      {"MOD", {N(5), N(3)}, N(2)},
      {"MOD", {N(-5), N(3)}, N(1)},
      {"MOD", {N(5), N(-3)}, N(-1)},
      {"MOD", {N(-5), N(-3)}, N(-2)},
      {"MOD", {N(6), N(3)}, N(0)},
      {"MOD", {N(5.5, -1, 1), N(2)}, N(1.5, -1, 1)},

      {"ABS", {N(-3.25, -1, 2)}, N(3.25, -1, 2)},
      {"MAX", {N(1), N(2)}, N(2)},
      {"MIN", {N(1), N(2)}, N(1)},
      {"MAX", {D(2024, 1, 2), D(2023, 5, 6)}, D(2024, 1, 2)},
      {"MIN", {D(2024, 1, 2), BlankDate()}, BlankDate()},

      {"SQRT", {N(16)}, N(4, -1, 2)},
      {"SQRT", {N(-4)}, N(0, -1, 2)},
      {"EXP", {N(0)}, N(1, -1, 2)},
      {"LOG", {N(1)}, N(0, -1, 2)},
  });
}

TEST_F(Numbers, BadArgumentsRaiseErrors) {
  // A zero divisor raises EG_ZERODIV; the other cases have a wrong type or a missing argument and
  // raise EG_ARG.
  EXPECT_EQ(error_code_of("MOD", {N(1), N(0)}), xb::EG_ZERODIV);
  EXPECT_EQ(error_code_of("STR", {C("1")}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("STR", {N(1), C("5")}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("VAL", {N(1)}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("ROUND", {N(1)}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("MAX", {N(1), D(2024, 1, 1)}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("INT", {}), xb::EG_ARG);
}

TEST(NumberFormat, DecimalTextKeepsLargeFiguresExact) {
  // Sixteen significant digits that a double still holds: no cleaning.
  xb::DecimalText t = xb::to_decimal_text(9999999999999.99, 2);
  // The integer and decimal digits come back as separate texts and must match the figure exactly.
  EXPECT_EQ(t.int_digits, "9999999999999");
  EXPECT_EQ(t.dec_digits, "99");
  EXPECT_EQ(xb::format_number(-1234567890123.45, 17, 2), "-1234567890123.45");
  // A magnitude far beyond double precision comes back unchanged from rounding.
  EXPECT_EQ(xb::round_decimal(1e22, 2), 1e22);
}

TEST(NumberFormat, HalvesWrittenInDecimalRoundAwayFromZero) {
  // Figures written with one digit more than shown, ending in 5, must round
  // up in magnitude whatever their binary value: compare with integer
  // arithmetic on the written digits.
  std::mt19937_64 rng(20240315);
  // Each round picks dec from 0 to 4 and writes units*10+5 with dec+1 decimals. Example: units 123
  // with dec 1 gives the text 12.35 and expects 12.4.
  for (int i = 0; i < 20000; ++i) {
    int dec = static_cast<int>(rng() % 5);
    long long units = static_cast<long long>(rng() % 1000000000000LL);  // up to 12 digits
    long long written = units * 10 + 5;  // the digit after the shown ones is 5
    bool neg = rng() % 2 == 0;
    std::string digits = std::to_string(written);
    while (static_cast<int>(digits.size()) < dec + 2) digits.insert(digits.begin(), '0');
    std::string text = (neg ? "-" : "") + digits.substr(0, digits.size() - static_cast<size_t>(dec) - 1) +
                       "." + digits.substr(digits.size() - static_cast<size_t>(dec) - 1);
    std::string expect = std::to_string(units + 1);
    while (static_cast<int>(expect.size()) < dec + 1) expect.insert(expect.begin(), '0');
    if (dec > 0) expect.insert(expect.size() - static_cast<size_t>(dec), ".");
    if (neg) expect.insert(expect.begin(), '-');
    std::string got = xb::format_number(std::strtod(text.c_str(), nullptr), 25, dec);
    // The result must be right-aligned in the 25-character field.
    ASSERT_EQ(got, std::string(25 - expect.size(), ' ') + expect) << text;
  }
}

TEST(NumberFormat, WrittenFiguresRoundOnTheirDigitsAndRoundKeepsTheNearestDouble) {
  // Any figure of up to 13 significant digits, rounded to fewer decimals
  // than it was written with: the text comes from integer arithmetic on the
  // written digits, and ROUND's double is the one that text reads as.
  std::mt19937_64 rng(3404);
  for (int i = 0; i < 50000; ++i) {
    // written_dec is 1 to 6, and dec is always smaller, so every case drops at least one digit.
    const int written_dec = 1 + static_cast<int>(rng() % 6);
    const int dec = static_cast<int>(rng() % static_cast<unsigned>(written_dec));
    const long long written = static_cast<long long>(rng() % 10000000000000LL);
    const bool neg = rng() % 2 == 0;
    long long scale = 1;
    for (int k = dec; k < written_dec; ++k) scale *= 10;
    // Half-up rounding on magnitude by integers. Example: 12.345 has written 12345, scale 100 and
    // remainder 45; 45*2 < 100, so units is 123, printed as 12.3.
    const long long units = written / scale + (written % scale * 2 >= scale ? 1 : 0);
    auto lay = [](long long n, int places, bool minus) {
      std::string d = std::to_string(n);
      while (static_cast<int>(d.size()) < places + 1) d.insert(d.begin(), '0');
      if (places > 0) d.insert(d.size() - static_cast<size_t>(places), ".");
      return (minus ? "-" : "") + d;
    };
    const std::string text = lay(written, written_dec, neg);
    // The minus sign is dropped when the rounded figure is zero, so -0.004 prints as 0.00.
    const std::string expect = lay(units, dec, neg && units != 0);
    const double x = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(xb::format_number(x, 25, dec), std::string(25 - expect.size(), ' ') + expect) << text;
    // round_decimal must return exactly the double that strtod reads from the expected text.
    ASSERT_EQ(xb::round_decimal(x, dec), std::strtod(expect.c_str(), nullptr)) << text;
  }
}

TEST(NumberFormat, RoundToTensAndHundreds) {
  // Rounding to hundreds: 40 goes to 0 and 50 goes up to 100.
  EXPECT_EQ(xb::round_decimal(40, -2), 0);
  EXPECT_EQ(xb::round_decimal(50, -2), 100);
  EXPECT_EQ(xb::round_decimal(-1949.99, -2), -1900);
  EXPECT_EQ(xb::to_decimal_text(40, -2).int_digits, "0");
}

}  // namespace
