/*
 * Tests the text functions through the stdtest helpers. Positions are 1-based, and a negative
 * SUBSTR start counts from the end. Case conversion and the IS functions know single-byte accented
 * letters, and the memo functions wrap text into fixed-width lines. DESCEND builds keys that
 * compare in reverse, and LIKE matches * and ? wildcards. Out-of-range counts and positions clamp
 * to an empty or full result instead of raising errors; wrong types and oversized results do raise
 * them.
 */
#include "xbase/compare.h"
#include "xbase/std_strings.h"
#include "std_test_support.h"

namespace {
using namespace stdtest;

class Strings : public StdFunctions {};

TEST_F(Strings, PaddingAndCutting) {
  // PADC puts the odd leftover on the right: centring ab in 5 leaves 3 spaces, 1 before and 2
  // after.
  run_cases({
      {"PADR", {C("ab"), N(4)}, C("ab  ")},
      {"PADR", {C("abcdef"), N(3)}, C("abc")},
      {"PADR", {C("ab"), N(4), C("*")}, C("ab**")},
      {"PADR", {C("a"), N(-1)}, C("")},
      {"PAD", {C("x"), N(2)}, C("x ")},
      {"PADL", {C("ab"), N(4)}, C("  ab")},
      {"PADL", {C("abcdef"), N(3)}, C("abc")},
      {"PADC", {C("ab"), N(5)}, C(" ab  ")},
      {"PADC", {C("ab"), N(6), C("*")}, C("**ab**")},
      // Numbers pad as STR without its leading blanks, dates as DTOC.
      {"PADR", {N(5), N(3)}, C("5  ")},
      {"PADL", {N(12.5, -1, 1), N(6)}, C("  12.5")},
      {"PADR", {D(2024, 2, 1), N(12)}, C("01-02-2024  ")},

      {"SUBSTR", {C("abcdef"), N(2), N(3)}, C("bcd")},
      {"SUBSTR", {C("abcdef"), N(3)}, C("cdef")},
      {"SUBSTR", {C("abcdef"), N(-2)}, C("ef")},
      {"SUBSTR", {C("abcdef"), N(-3), N(2)}, C("de")},
      {"SUBSTR", {C("abc"), N(-10), N(2)}, C("ab")},
      {"SUBSTR", {C("abc"), N(0), N(2)}, C("ab")},
      {"SUBSTR", {C("abc"), N(5)}, C("")},
      {"SUBSTR", {C("abc"), N(2), N(-1)}, C("")},
      {"SUBSTR", {C("abc"), N(2), N(99)}, C("bc")},
      {"LEFT", {C("abc"), N(2)}, C("ab")},
      {"LEFT", {C("abc"), N(5)}, C("abc")},
      {"LEFT", {C("abc"), N(-1)}, C("")},
      {"RIGHT", {C("abc"), N(2)}, C("bc")},
      {"RIGHT", {C("abc"), N(9)}, C("abc")},
      {"RIGHT", {C("abc"), N(0)}, C("")},

      {"STUFF", {C("abcdef"), N(2), N(3), C("XY")}, C("aXYef")},
      {"STUFF", {C("abc"), N(4), N(0), C("d")}, C("abcd")},
      {"STUFF", {C("abc"), N(2), N(0), C("-")}, C("a-bc")},
      {"STUFF", {C("abc"), N(2), N(10), C("")}, C("a")},
      {"STUFF", {C("abc"), N(9), N(1), C("z")}, C("abcz")},
  });
}

TEST_F(Strings, SearchAndReplace) {
  // The optional third argument of AT is the position to start searching from. An empty search
  // text gives 0.
  run_cases({
      {"AT", {C("b"), C("abcb")}, N(2)},
      {"AT", {C("b"), C("abcb"), N(3)}, N(4)},
      {"AT", {C("cb"), C("abcb")}, N(3)},
      {"AT", {C(""), C("abc")}, N(0)},
      {"AT", {C("z"), C("abc")}, N(0)},
      {"AT", {C("b"), C("abc"), N(9)}, N(0)},
      {"RAT", {C("b"), C("abcb")}, N(4)},
      {"RAT", {C("z"), C("abcb")}, N(0)},
      {"RAT", {C(""), C("abcb")}, N(0)},

      {"STRTRAN", {C("a.b.c"), C("."), C(",")}, C("a,b,c")},
      {"STRTRAN", {C("a.b.c"), C(".")}, C("abc")},
      {"STRTRAN", {C("aaaa"), C("a"), C("b"), N(2), N(2)}, C("abba")},
      {"STRTRAN", {C("aaaa"), C("aa"), C("b")}, C("bb")},
      {"STRTRAN", {C("abc"), C(""), C("x")}, C("abc")},
      {"STRTRAN", {C("abc"), C("b"), C("x"), N(1), N(0)}, C("abc")},
  });
}

TEST_F(Strings, CaseConversionKnowsCp1252Letters) {
  run_cases({
      {"UPPER", {C("árbol ñandú über çà")}, C("ÁRBOL ÑANDÚ ÜBER ÇÀ")},
      {"LOWER", {C("ÁÉÍÓÚÑÜ ABC")}, C("áéíóúñü abc")},
      {"UPPER", {C("šœžÿ")}, C("ŠŒŽŸ")},
      {"LOWER", {C("ŠŒŽŸ")}, C("šœžÿ")},
      // No single-byte counterpart, or not a letter: unchanged.
      {"UPPER", {C("ß÷µ1")}, C("ß÷µ1")},
      {"LOWER", {C("×@[")}, C("×@[")},

      {"ISALPHA", {C("ñu")}, L(true)},
      {"ISALPHA", {C("Ñ")}, L(true)},
      {"ISALPHA", {C("1a")}, L(false)},
      {"ISALPHA", {C("")}, L(false)},
      {"ISDIGIT", {C("5x")}, L(true)},
      {"ISDIGIT", {C("x5")}, L(false)},
      {"ISUPPER", {C("Ñandú")}, L(true)},
      {"ISUPPER", {C("ñ")}, L(false)},
      {"ISLOWER", {C("é")}, L(true)},
      {"ISLOWER", {C("É")}, L(false)},
      {"ISUPPER", {N(1)}, L(false)},
  });
}

TEST_F(Strings, TrimsSpaceReplicateChrAsc) {
  run_cases({
      {"LTRIM", {C("  a ")}, C("a ")},
      {"RTRIM", {C("  a  ")}, C("  a")},
      {"TRIM", {C("a  ")}, C("a")},
      {"ALLTRIM", {C("  a b  ")}, C("a b")},
      {"ALLTRIM", {C("   ")}, C("")},
      {"SPACE", {N(3)}, C("   ")},
      {"SPACE", {N(0)}, C("")},
      {"SPACE", {N(-2)}, C("")},
      {"REPLICATE", {C("ab"), N(3)}, C("ababab")},
      {"REPLICATE", {C("a"), N(0)}, C("")},
      {"CHR", {N(65)}, C("A")},
      {"CHR", {N(241)}, C("ñ")},
      {"CHR", {N(256 + 66)}, C("B")},
      {"ASC", {C("ñ")}, N(241)},
      {"ASC", {C("AB")}, N(65)},
      {"ASC", {C("")}, N(0)},
  });
  // CHR(0) is a one-byte string holding NUL, not an empty string.
  EXPECT_EQ(call("CHR", {N(0)}).s(), std::string(1, '\0'));
}

TEST_F(Strings, MemoLinesWrapAtBlanks) {
  // At width 10 the words fill three lines: El veloz, then murcielago exactly 10 wide, then hindu.
  // MEMOLINE pads each line to the width, and a line past the last is empty.
  const Value text = C("El veloz murcielago hindu");
  run_cases({
      {"MLCOUNT", {text, N(10)}, N(3)},
      {"MEMOLINE", {text, N(10), N(1)}, C("El veloz  ")},
      {"MEMOLINE", {text, N(10), N(2)}, C("murcielago")},
      {"MEMOLINE", {text, N(10), N(3)}, C("hindu     ")},
      {"MEMOLINE", {text, N(10), N(4)}, C("")},
      // Hard and soft line ends; a word longer than the line is cut.
      {"MLCOUNT", {C("uno\r\ndos\x8D\ntres"), N(10)}, N(3)},
      {"MEMOLINE", {C("uno\r\ndos"), N(5), N(2)}, C("dos  ")},
      {"MLCOUNT", {C("abcdefghijkl"), N(5)}, N(3)},
      {"MEMOLINE", {C("abcdefghijkl"), N(5), N(3)}, C("kl   ")},
      {"MLCOUNT", {C(""), N(5)}, N(0)},
      {"MLCOUNT", {C("a\r\n"), N(5)}, N(1)},
      // Without wrapping a long line is cut, not continued.
      {"MLCOUNT", {C("abcdefghijkl\r\nx"), N(5), N(4), L(false)}, N(2)},
      {"MEMOLINE", {C("abcdefghijkl\r\nx"), N(5), N(2), N(4), L(false)}, C("x    ")},
      // Tabs expand to the tab stops.
      {"MEMOLINE", {C("a\tb"), N(8), N(1), N(4)}, C("a   b   ")},

      {"HARDCR", {C("a\x8D\nb")}, C("a\r\nb")},
      {"MEMOTRAN", {C("a\r\nb\x8D\nc")}, C("a;b c")},
      {"MEMOTRAN", {C("a\r\nb\x8D\nc"), C("|"), C("_")}, C("a|b_c")},
  });
}

TEST_F(Strings, DescendReversesTheOrder) {
  // DESCEND negates numbers and flips logicals, while NUL stays NUL; a date comes back as a
  // number.
  run_cases({
      {"DESCEND", {C("A")}, C("\xBF")},
      {"DESCEND", {C(std::string(1, '\0'))}, C(std::string(1, '\0'))},
      {"DESCEND", {N(5)}, N(-5)},
      {"DESCEND", {L(true)}, L(false)},
      {"DESCEND", {D(2000, 1, 1)}, N(5231808 - 2451545)},
  });
  auto d = [](Value v) { return call("DESCEND", {std::move(v)}); };
  // For texts and dates alike, descended keys compare the opposite way to the originals.
  EXPECT_GT(xb::compare_values(d(C("AB")), d(C("AC")), true), 0);
  EXPECT_GT(xb::compare_values(d(D(2020, 1, 1)), d(D(2021, 1, 1)), true), 0);
  // Ñ sorts after Z under this comparison, so its descended key sorts before Z's.
  EXPECT_LT(xb::compare_values(d(C("Ñ")), d(C("Z")), true), 0);  // Ñ sorts after Z
}

TEST_F(Strings, LikeMatchesWildcards) {
  // * matches any run and ? exactly one character; trailing blanks of the tested text are ignored,
  // so 1305? matches 13051 followed by blanks. Matching is case-sensitive.
  run_cases({
      {"LIKE", {C("13*"), C("130505  ")}, L(true)},
      {"LIKE", {C("1305?"), C("13051   ")}, L(true)},
      {"LIKE", {C("1305?"), C("130512  ")}, L(false)},
      {"LIKE", {C("*05*"), C("130512")}, L(true)},
      {"LIKE", {C("*05"), C("130512")}, L(false)},
      {"LIKE", {C("a*b*c"), C("axxbyyc")}, L(true)},
      {"LIKE", {C("a*b*c"), C("axxbyy")}, L(false)},
      {"LIKE", {C("*"), C("")}, L(true)},
      {"LIKE", {C("?"), C("")}, L(false)},
      {"LIKE", {C("AB"), C("ab")}, L(false)},
      // A report filter over a field of any type: anything but two texts
      // is no match, never an error that stops the walk.
      {"LIKE", {N(1), C("1")}, L(false)},
      {"LIKE", {C("1*"), N(1)}, L(false)},
      {"LIKE", {C("*"), NIL()}, L(false)},
      {"LIKE", {C("0*"), D(2024, 2, 1)}, L(false)},
      {"LIKE", {C("1*")}, L(false)},
  });
}

TEST_F(Strings, BadArgumentsRaiseErrors) {
  // Oversized results from REPLICATE and SPACE raise EG_STROVERFLOW instead of allocating; wrong
  // or missing arguments raise EG_ARG.
  EXPECT_EQ(error_code_of("UPPER", {N(5)}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("SUBSTR", {NIL(), N(1)}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("SUBSTR", {C("abc"), C("1")}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("PADR", {L(true), N(3)}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("AT", {C("a")}), xb::EG_ARG);
  EXPECT_EQ(error_code_of("REPLICATE", {C("ab"), N(1e9)}), xb::EG_STROVERFLOW);
  EXPECT_EQ(error_code_of("SPACE", {N(1e12)}), xb::EG_STROVERFLOW);
}

}  // namespace
