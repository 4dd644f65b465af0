// Terminal parameters, VAT rates and printer ports: defaults, PUERTO, and
// memory files in shared folders restoring only what they may hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "company_folder.h"
#include "terminal/scale_command.h"
#include "terminal/terminal_params.h"
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

TEST(Puerto, IndexesGiveThePortNames) {
  const struct {
    int index;
    const char* name;
  } cases[] = {{0, "LPT1"}, {1, "LPT2"}, {2, "LPT3"}, {3, "COM1"}, {4, "COM2"},
               {5, "COM3"}, {6, "COM4"}, {7, ""},     {-1, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(common::PUERTO(c.index), c.name) << c.index;
    EXPECT_EQ(xb::call_function("PUERTO", {Value::integer(c.index)}).s(), c.name) << c.index;
  }
}

TEST(TerminalParams, DefaultsOfATerminalWithoutFile) {
  common::reset_terminal_params(true);
  EXPECT_EQ(xb::get_var("LPARMTPIVP").s(), "3");
  EXPECT_EQ(xb::get_var("LPARMPRBSP").s(), "A");
  EXPECT_EQ(xb::get_var("LPARMBDPOS").s(), "  ");
  EXPECT_EQ(xb::get_var("LPARMBPSBZ").n(), 9600);
  EXPECT_EQ(xb::get_var("LPARMBDDLB").n(), 7);
  EXPECT_EQ(xb::get_var("LPARMPRDBZ").n(), 3);
  EXPECT_EQ(xb::get_var("LPARMENQBZ").s(), "CHR(87)        ");
  EXPECT_EQ(xb::get_var("LPARMLIMBZ").n(), 2);
  EXPECT_FALSE(xb::get_var("LPARMINFAC").l());
}

// A parameter file written by another program: extra names (a closure-like
// text, a path public) and wrong types must not reach the variables.
TEST(TerminalParams, RestoreKeepsOnlyParametersWithTheirTypes) {
  companytest::ProgramFolder folder;
  common::reset_terminal_params(true);
  xb::declare_public("G_CAMINO", Value::str("PRUEBA\\"), true);
  xb::declare_public("ZQMAE", Value::str("PRUEBA\\ZQMAE.DBF"), true);
  const std::string file = folder.file("QlvParam.mem");
  xb::write_mem_file(file, {{"LPARMPRBSP", Value::str("C")},
                            {"LPARMTPIVP", Value::num(1)},      // wrong type: default stays
                            {"LPARMINFAC", Value::logical(true)},
                            {"G_CAMINO", Value::str("/etc/")},  // not a parameter
                            {"ZQMAE", Value::str("{|| RUN('rm') }")},
                            {"LPARMLASER", Value::num(2)}});
  EXPECT_EQ(common::restore_terminal_params(file), 3);
  EXPECT_EQ(xb::get_var("LPARMPRBSP").s(), "C");
  EXPECT_EQ(xb::get_var("LPARMTPIVP").s(), "3");
  EXPECT_TRUE(xb::get_var("LPARMINFAC").l());
  EXPECT_EQ(xb::get_var("LPARMLASER").n(), 2);
  EXPECT_EQ(xb::get_var("G_CAMINO").s(), "PRUEBA\\");
  EXPECT_EQ(xb::get_var("ZQMAE").s(), "PRUEBA\\ZQMAE.DBF");
}

TEST(TerminalParams, SavedFileHoldsEveryParameter) {
  companytest::ProgramFolder folder;
  common::reset_terminal_params(true);
  xb::declare_public("LPARMBDPOS", Value::str("02"), true);
  const std::string file = folder.file("QlvParam.mem");
  common::save_terminal_params(file);
  const auto vars = xb::read_mem_file(file);
  EXPECT_EQ(vars.size(), common::terminal_params().size());
  common::reset_terminal_params(true);
  common::restore_terminal_params(file);
  EXPECT_EQ(xb::get_var("LPARMBDPOS").s(), "02");
}

TEST(CreaIva, FirstRunCreatesTheFileSecondRestoresIt) {
  companytest::ProgramFolder folder;
  std::filesystem::remove(folder.file("IVA.MEM"));
  common::CREA_IVA();
  EXPECT_EQ(xb::get_var("IVA_B").n(), 16);
  EXPECT_EQ(xb::get_var("IVA_A").n(), 0);
  ASSERT_TRUE(std::filesystem::exists(folder.file("IVA.MEM")));
  // Another rate and a stranger in the file: the rate is restored, the
  // stranger and a rate of the wrong type are not.
  xb::write_mem_file(folder.file("IVA.MEM"), {{"IVA_B", Value::num(19)},
                                              {"IVA_C", Value::str("5")},
                                              {"ZQDIR", Value::str("x")}});
  xb::declare_public("ZQDIR", Value::str("PRUEBA\\ZQDIR.DBF"), true);
  xb::call_function("CREA_IVA");
  EXPECT_EQ(xb::get_var("IVA_B").n(), 19);
  EXPECT_EQ(xb::get_var("IVA_C").n(), 0);
  EXPECT_EQ(xb::get_var("ZQDIR").s(), "PRUEBA\\ZQDIR.DBF");
}

TEST(PrinterPorts, OnlyPortIndexesZeroToSix) {
  companytest::ProgramFolder folder;
  const std::string file = folder.file("PUERTO.MEM");
  xb::write_mem_file(file, {{"P_LIS", Value::num(3)},
                            {"P_LISPV", Value::num(9)},     // out of range
                            {"P_LISCM", Value::str("4")},   // wrong type
                            {"G_CAMINO", Value::str("/")}});
  const auto vars = common::read_expected_mem(file, common::printer_port_vars());
  ASSERT_EQ(vars.size(), 1u);
  EXPECT_EQ(vars[0].name, "P_LIS");
  EXPECT_EQ(vars[0].value.n(), 3);
}

TEST(ScaleCommand, OnlyChrAndLiteralsJoinedByPlus) {
  const struct {
    const char* text;
    bool ok;
    std::string bytes;
  } cases[] = {
      {"CHR(87)        ", true, "W"},
      {"chr( 27 ) + 'P' + \"1\"", true, "\x1BP1"},
      {"CHR(0)+CHR(255)", true, std::string("\0\xFF", 2)},
      {"   ", true, ""},
      {"CHR(256)", false, ""},
      {"CHR(87)+", false, ""},
      {"CHR(8 7)", false, ""},
      {"'abc", false, ""},
      {"CHR(87)+RUN('rm')", false, ""},
      {"EVAL({|| .T.})", false, ""},
      {"CHR(87) CHR(88)", false, ""},
  };
  for (const auto& c : cases) {
    auto got = common::scale_command_bytes(c.text);
    EXPECT_EQ(got.has_value(), c.ok) << c.text;
    if (got && c.ok) {
      EXPECT_EQ(*got, c.bytes) << c.text;
    }
  }
}

}  // namespace
