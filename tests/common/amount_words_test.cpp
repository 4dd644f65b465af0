// Amounts in Spanish words.
#include "common/amount_words.h"

#include <gtest/gtest.h>

#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/std_strings.h"

namespace {

TEST(AmountWords, WordsOfAmountsPaddedTo160) {
  struct Case {
    double amount;
    const char* words;
  } cases[] = {
      {0, ""},
      {1, "UNO"},
      {16, "DIECISEIS"},
      {15, "QUINCE"},
      {20, "VEINTE"},
      {21, "VEINTIUNO"},
      {31, "TREINTA Y UNO"},
      {-5, "CINCO"},
      {0.5, "UNO"},  // rounded to a whole number
      {100, "CIEN"},
      {101, "CIENTO UNO"},
      {110, "CIENTO DIEZ"},
      {1000, "UN MIL"},
      {21000, "VEINTIUN MIL"},
      {1000000, "UN MILLON"},
      {2000000, "DOS MILLONES"},
      {2500015.49, "DOS MILLONES QUINIENTOS MIL QUINCE"},
      {1000000000, "UN BILLON"},
      {1001000000, "UN BILLON UN MILLON"},
      {10000000000, "DIEZ BILLONES"},
      {99999999999, "NOVENTA Y NUEVE BILLONES NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y "
                    "NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE"},
  };
  for (const auto& c : cases) {
    const std::string w = common::STRNUMEROS(c.amount);
    EXPECT_EQ(w.size(), 160u) << c.amount;
    EXPECT_EQ(xb::rtrim_text(w), c.words) << c.amount;
  }
}

TEST(AmountWords, DigitHelpersByName) {
  struct Case {
    const char* expr;
    const char* result;
  } cases[] = {
      {"CENTENAS('1','00')", "CIEN "},  {"CENTENAS('1','01')", "CIENTO "}, {"CENTENAS('5','20')", "QUINIENTOS "},
      {"DECENAS('1','3')", "TRECE "},   {"DECENAS('1','7')", "DIECI"},     {"DECENAS('2','0')", "VEINTE "},
      {"DECENAS('2','2')", "VEINTI"},   {"DECENAS('4','0')", "CUARENTA "}, {"DECENAS('4','1')", "CUARENTA Y "},
      {"UNIDADES('1')", "UN "},         {"UNIDADES('1',.T.)", "UNO "},     {"UNIDADES('0')", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(xb::eval(c.expr).s(), c.result) << c.expr;
}

// An amount beyond 11 digits is never written cut: the error handler hears
// of it and no words come back.
TEST(AmountWords, AmountsBeyondElevenDigitsGoToTheErrorHandler) {
  std::vector<std::string> seen;
  auto old = xb::set_error_handler([&](xb::Error& e) {
    seen.push_back(e.operation + ":" + std::to_string(e.gen_code));
    return xb::ErrorAction::Default;
  });
  for (const char* expr : {"STRNUMEROS(100000000000)", "STRNUMEROS(-123456789012)", "STRNUMEROS(99999999999.5)"}) {
    seen.clear();
    const xb::Value v = xb::eval(expr);
    EXPECT_FALSE(v.is_str() && !xb::alltrim_text(v.s()).empty()) << expr;
    EXPECT_EQ(seen, std::vector<std::string>{"STRNUMEROS:" + std::to_string(xb::EG_NUMOVERFLOW)}) << expr;
  }
  xb::set_error_handler(old);
}

}  // namespace
