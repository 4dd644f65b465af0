// The text calculator: keys typed into it drive the total and the tape,
// Esc ends it and gives the caller's key handlers back.
#include "calculator/text_calculator.h"

#include <gtest/gtest.h>

#include "company_folder.h"
#include "dbf/table.h"
#include "kit/text_screen.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

TEST(TextCalculator, TypedKeysDriveTheTotalAndTheTape) {
  struct Case {
    const char* keys;
    double total;
  } cases[] = {
      {"12+3*2=", 38},  // an adding machine: each key applies the entry to the total
      {"100+25.5-=", 74.5},
      {"9+0/", 9},         // a division by zero leaves the total
      {"5+7c2+=", 7},      // C clears the entry only
      {"5+E8+d0=", 8},     // E starts a new tape and total
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    xb::clear_typeahead();
    xb::stuff_keys(std::string(c.keys) + "\x1B");
    EXPECT_DOUBLE_EQ(xb::call_function("CALCUL").n(), c.total);
  }
  // The tape is shown on the text screen while it runs; check the logic
  // directly as well.
  common::Calculator calc;
  for (char k : std::string("12")) calc.type(k);
  calc.apply('+');
  calc.type('3');
  calc.apply('*');
  calc.equals();
  ASSERT_EQ(calc.tape().size(), 4u);
  EXPECT_EQ(xb::alltrim_text(calc.tape()[0]), "12.00 +");
  EXPECT_EQ(xb::alltrim_text(calc.tape()[1]), "3.00 *");
  EXPECT_EQ(calc.tape()[2], std::string(20, '-'));
  EXPECT_EQ(xb::alltrim_text(calc.tape()[3]), "36.00 =");
  calc.set_decimals(0);
  EXPECT_EQ(xb::alltrim_text(calc.shown(36)), "36");
  calc.type('0');
  calc.apply('/');
  EXPECT_DOUBLE_EQ(calc.total(), 36);
  EXPECT_EQ(xb::alltrim_text(calc.tape().back()), "0 / ERROR");
}

TEST(TextCalculator, EscGivesTheKeysAndTheScreenBack) {
  xb::set_key(xb::K_ALT_F1, xb::native_block([](xb::Args&) { return xb::call_function("CALCUL"); }));
  const std::string row_before = kit::text_screen().row_utf8(5);
  xb::clear_typeahead();
  xb::stuff_keys("\x1B");
  xb::call_function("CALCUL");
  EXPECT_FALSE(xb::get_set_key(xb::K_ALT_F1).is_nil());
  EXPECT_EQ(kit::text_screen().row_utf8(5), row_before);
  xb::set_key(xb::K_ALT_F1, Value());
}

TEST(TextLookupFrame, TitleHeadingAndKeysInTheFrame) {
  xb::declare_public("TIT", Value::str("    Directorio    "), true);
  xb::declare_public("TITVEN", Value::str("Cuenta Nombre"), true);
  for (const char* n : {"TOPEC", "COL1", "COL2", "MAXCC"}) xb::declare_public(n, Value(), true);
  xb::call_function("HAZVEN");
  EXPECT_NE(kit::text_screen().row_utf8(7).find("Directorio"), std::string::npos);
  EXPECT_NE(kit::text_screen().row_utf8(8).find("Cuenta Nombre"), std::string::npos);
  EXPECT_NE(kit::text_screen().row_utf8(21).find("\xE2\x86\x91\xE2\x86\x93" " PgUp PgDn <Enter>=(Selecciona) <Esc>=(Salir)"),
            std::string::npos);
  for (const char* n : {"TIT", "TITVEN"}) xb::declare_public(n, Value(), true);  // other lists read TIT
}

class FormatStepper : public companytest::CompanyTest {};

TEST_F(FormatStepper, ArrowsStepThroughTheFormatsAndStopAtTheEnds) {
  dbf::Table::create("LISPRUEB.DBF", {{"NOMBAL", 'C', 10}});
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::WorkArea& w = dbf::workareas().open("LISPRUEB.DBF", "LISBAL", o);
  for (const char* n : {"BALANCE", "GANANCIAS", "FLUJO"}) {
    EXPECT_TRUE(w.append_blank());
    w.put(0, Value::str(n));
    w.flush_record();
  }
  w.go_top();
  xb::declare_public("XFORMATO", Value::str(std::string(10, ' ')), true);
  struct Step {
    int key;
    const char* shown;
  } steps[] = {{xb::K_DOWN, "GANANCIAS"}, {xb::K_DOWN, "FLUJO"}, {xb::K_DOWN, "FLUJO"},
               {xb::K_UP, "GANANCIAS"},   {xb::K_UP, "BALANCE"},   {xb::K_UP, "BALANCE"}};
  for (const Step& s : steps) {
    xb::set_last_key(s.key);
    xb::call_function("PROXBAL", {Value::str("X"), Value::integer(0), Value::str("xformato")});
    EXPECT_EQ(xb::rtrim_text(xb::get_var("XFORMATO").s()), s.shown);
  }
  xb::set_last_key(0);
}

}  // namespace
