// Wildcard matching of ranges and criteria: the patterns the range and the
// certificate filters use, through the runtime's LIKE.
#include "reports/criteria/wildcard.h"

#include <gtest/gtest.h>

#include "xbase/eval.h"
#include "xbase/functions.h"

namespace {

TEST(Wildcard, LikeMatchesStarsAndQuestionMarksWithAnchoredEnds) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"1.1*", "1.1", true},          {"1.1*", "1.1.05", true},   {"1.1*", "1.2.05", false},
      {"*05", "1.1.05", true},        {"*05", "1.1.05 ", true},  {"1.?.05", "1.1.05", true},
      {"1.?.05", "1.10.05", false},   {"*1*5*", "x1y5z", true},   {"*5*1*", "x1y5z", false},
      {"A*B*C", "AxxBxxC", true},     {"A*B*C", "AxxCxxB", false}, {"A**C", "AC", true},
      {"AB*BC", "ABC", false},        {"*", "", true},             {"?", "", false},
      {"ABC", "ABC", true},           {"ABC", "ABCD", false},      {"a*", "A1", false},
      {"*A?C*", "zzABCzz", true},     {"]+X()+[", "]+X()+[", true}, {"]+X()+[", "X", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
    EXPECT_EQ(xb::call_function("LIKE", {xb::Value::str(c.pattern), xb::Value::str(c.text)}).l(), c.match);
  }
}

TEST(Wildcard, LikeIsFalseUnlessBothAreTextsAndEqualComparesOnePiece) {
  EXPECT_FALSE(xb::eval("LIKE(\"1*\", 1)").l());
  EXPECT_FALSE(xb::eval("LIKE(1, \"1\")").l());
  EXPECT_TRUE(xb::eval("EQUAL(\"A?C\", \"ABC\")").l());
  EXPECT_FALSE(xb::eval("EQUAL(\"A?C\", \"ABCD\")").l());
}

}  // namespace
