// The check digit of tax numbers, the cleaning of document numbers and the
// rules of the identity fields, as tables of cases.
#include <gtest/gtest.h>

#include <string>

#include "cards/tax_identity.h"
#include "cards/tax_routines.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace {

TEST(TaxIdentity, CheckDigitOfKnownNumbers) {
  struct Case {
    const char* number;
    int digit;
  };
  const Case cases[] = {
      {"900123456", 8},      {"123456789", 6},
      {"800197268", 4},      {"860034313", 7},
      // Separators and an old suffix do not count.
      {"900.123.456-0", 8},  {"900,123,456", 8},
      {" 900123456 ", 8},
      // Ten digits are read as a number of ten digits, not cut to nine.
      {"9001234568", 8},
      // r = 0 and r = 1 give the remainder itself.
      {"0", 0},              {"1", 8},
      // Only the leading digits count, as the number's value reads them.
      {"900123456 ABC", 8},
  };
  for (const Case& c : cases) EXPECT_EQ(cards::check_digit(c.number), c.digit) << c.number;
}

TEST(TaxIdentity, RemaindersZeroAndOneGiveTheirOwnDigit) {
  // 15 weighs 7 + 15 = 22 (r 0); 4 weighs 12 (r 1).
  EXPECT_EQ(cards::check_digit("15"), 0);
  EXPECT_EQ(cards::check_digit("4"), 1);
}

TEST(TaxIdentity, NumberWithCheckDigitCleansAndReplacesTheSuffix) {
  struct Case {
    const char* number;
    const char* result;
  };
  const Case cases[] = {
      {"900123456", "900123456-8"},
      {"900.123.456-0", "900123456-8"},
      {"  900.123.456-8  ", "900123456-8"},
      {"80'0197268", "800197268-4"},
  };
  for (const Case& c : cases) EXPECT_EQ(cards::number_with_check_digit(c.number), c.result) << c.number;
  EXPECT_EQ(cards::number_with_check_digit(""), std::string(25, ' '));
  EXPECT_EQ(cards::number_with_check_digit("   ...  "), std::string(25, ' '));
  // A second pass changes nothing.
  EXPECT_EQ(cards::number_with_check_digit(cards::number_with_check_digit("900.123.456")), "900123456-8");
}

TEST(TaxIdentity, QuitabobadasTrimsAndDropsSeparators) {
  EXPECT_EQ(cards::QUITABOBADAS("  79.123,456'  "), "79123456");
  EXPECT_EQ(cards::QUITABOBADAS("12-3"), "12-3");
}

TEST(TaxIdentity, NameStructureFollowsThePersonType) {
  struct Case {
    const char* type;
    const char* structure;
    const char* result;
  };
  const Case cases[] = {
      {"J", "1111", "0000"}, {" ", "1010", "0000"}, {"", "    ", "0000"}, {"j", "1110", "0000"},
      {"N", "0000", "1111"}, {"N", "1010", "1010"}, {"N", "1011", "1011"}, {"N", "9999", "9999"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cards::forced_name_structure(c.type, c.structure), c.result) << c.type << "/" << c.structure;
}

TEST(TaxIdentity, DocumentTypesAreTheNine) {
  for (const char* code : {"11", "12", "13", "21", "22", "31", "41", "42", "43"})
    EXPECT_TRUE(cards::is_code_of(cards::document_types(), code)) << code;
  for (const char* code : {"", "10", "14", "23", "32", "44", "3"})
    EXPECT_FALSE(cards::is_code_of(cards::document_types(), code)) << code;
  EXPECT_EQ(cards::document_types().size(), 9u);
}

class TaxRoutines : public ::testing::Test {
 protected:
  void SetUp() override { xb::init_runtime(); }
  void TearDown() override { xb::release_all_publics(); }
};

TEST_F(TaxRoutines, CalculadigvLeavesTheDigitAndTheBareNumber) {
  xb::declare_public("CDIGVERIF", xb::Value::str(" "));
  xb::declare_public("MDIREC4", xb::Value::str(std::string(15, ' ')));
  EXPECT_EQ(cards::CALCULADIGV("900.123.456-0"), "8");
  EXPECT_EQ(xb::get_var("CDIGVERIF").s(), "8");
  EXPECT_EQ(xb::get_var("MDIREC4").s(), "900123456      ");
  // Without a suffix the number typed stays as it is.
  xb::set_var("MDIREC4", xb::Value::str("860034313      "));
  EXPECT_EQ(cards::CALCULADIGV("860034313"), "7");
  EXPECT_EQ(xb::get_var("MDIREC4").s(), "860034313      ");
}

TEST_F(TaxRoutines, NumnitcondvLeavesANaturalPersonsNumberAlone) {
  xb::declare_public("MTP_P", xb::Value::str("N"));
  EXPECT_EQ(cards::NUMNITCONDV("79.123.456"), "79.123.456");
  xb::set_var("MTP_P", xb::Value::str("J"));
  EXPECT_EQ(cards::NUMNITCONDV("900.123.456"), "900123456-8");
}

}  // namespace
