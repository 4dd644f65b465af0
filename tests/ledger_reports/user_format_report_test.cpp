// The accounting report by a user's format: with an output whose part
// scripts print it, every accounting card goes through the output's detail
// script; without one the report says so; the report key is the caller's
// again afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ledger_books.h"
#include "xbase/memvars.h"
#include "xbase/std_files.h"

namespace {

using ledgerreports::LedgerBooks;
using xb::Value;

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

class UserFormatReport : public LedgerBooks {
 protected:
  // The output script of the fixture, choosing the output `output` for the
  // report's parts.
  void choose_output(const std::string& output) {
    std::string script;
    xb::read_whole_file("PRUEBA/ZQINFOR", script);
    script += "USAR_ARC := .T.\r\nSAL_ARC := \"" + output + "\"\r\n";
    xb::write_whole_file("PRUEBA/ZQINFOR", script);
  }
};

TEST_F(UserFormatReport, TheOutputsPartScriptsPrintEveryAccountingCard) {
  reporttest::pub("CKEYINF1", Value::str("25"));
  choose_output("CUENTAS");
  const std::string spool = run("ZQCON5B");
  EXPECT_NE(spool.find("PLAN DE CUENTAS POR FORMATO DEL USUARIO"), std::string::npos) << spool;
  const auto body = LedgerBooks::body(spool);
  std::vector<std::string> codes;
  for (const auto& l : body)
    if (!l.empty() && l[0] >= '0' && l[0] <= '9') codes.push_back(l.substr(0, l.find(' ')));
  ASSERT_FALSE(codes.empty()) << spool;
  EXPECT_EQ(codes.front(), "1.");
  EXPECT_NE(std::find(codes.begin(), codes.end(), "1.1.05.05"), codes.end()) << joined(body);
  // Each card with its name, indented by its level.
  bool cash = false;
  for (const auto& l : body) cash = cash || l.find("1.1.05.05" + std::string(12, ' ') + "   CAJA GENERAL") == 0;
  EXPECT_TRUE(cash) << joined(body);
  // Only accounting cards: the directory's cards are not accounts.
  for (const auto& c : codes) EXPECT_EQ(c.find_first_not_of("0123456789."), std::string::npos) << c;
  EXPECT_EQ(xb::get_var("CKEYINF1").s(), "25");
}

TEST_F(UserFormatReport, WithoutAnOutputTheReportSaysItHasNoFormat) {
  const auto body = LedgerBooks::body(run("ZQCON5B"));
  ASSERT_FALSE(body.empty());
  EXPECT_NE(body.front().find("no tiene formato de usuario"), std::string::npos) << joined(body);
  EXPECT_EQ(body.size(), 1u) << joined(body);
}

}  // namespace
