// The lines of a statement by format, laid out from the format's rows with
// the leaves' amounts given: headings, leaves, group totals and their
// rules, signs, levels left out of the print, and sums past the limit.
#include "accounting/statement_print.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "accounting/report_text.h"

namespace {

using accounting::Cents;
using accounting::FormatLine;
using accounting::amount_column;
using accounting::blanks;

// Unlike the fixture's line(), the text is not fitted to 40 columns.
std::string leaf(const std::string& text, Cents c) { return blanks(5) + text + " " + amount_column(c); }
std::string heading(const std::string& text) { return blanks(5) + text; }
// A group's total and its rule, `depth` levels above the deepest printed.
std::vector<std::string> total(const std::string& label, Cents c, int levels, int depth) {
  // Integer division sets the columns. With 3 levels at depth 2 the label gets 22 blanks and the
  // rule 76. With 2 levels at depth 1 they get 16 and 70. With depth 0 they get 0 and 52.
  return {blanks(5) + label + blanks(33 / levels * depth) + amount_column(c),
          blanks(52 + 36 / levels * depth) + std::string(18, '-')};
}

// One layout scenario: the format's rows, the levels printed, the statement kind, the expected
// lines, and the VALOR expected per record.
struct Case {
  const char* name;
  std::vector<FormatLine> rows;
  int levels;
  bool balance_sheet;
  std::vector<std::string> expected;
  std::map<uint32_t, Cents> values;  // VALOR by record
};

// Concatenates the parts in order into one list of lines.
std::vector<std::string> join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Amounts of the leaves by code: the balances a small chart would give.
const std::map<std::string, Cents> kBalances = {
    {"1.1.05.", 100000}, {"1.1.10.", 14950}, {"1.3.", 5000}, {"2.", -40000}, {"4.1.", -100000}, {"5.", 25050}};

TEST(StatementPrint, LaysOutHeadingsLeavesAndTotalsAsTheFormatSays) {
  const std::vector<Case> cases = {
      {"a heading, two leaves and the heading's total",
       {{1, "", "ACTIVO", "", 1}, {2, "1.1.05.", "CAJA", "", 2}, {2, "1.1.10.", "BANCOS", "", 3}},
       3,
       true,
       join({{heading("ACTIVO"), "", leaf("CAJA", 100000), leaf("BANCOS", 14950)},
             total("TOTAL ACTIVO", 114950, 3, 2)}),
       {{1, 114950}, {2, 100000}, {3, 14950}}},
      {"a leaf on 2. with a minus prints the liabilities negated, and its group adds them so",
       {{1, "", "PASIVO", "", 1}, {2, "2.-", "OBLIGACIONES", "", 2}},
       3,
       true,
       join({{heading("PASIVO"), "", leaf("OBLIGACIONES", 40000)}, total("TOTAL PASIVO", 40000, 3, 2)}),
       {{1, 40000}, {2, 40000}}},
      {"levels 2: the level-3 leaf is left out, its amount reaches both totals",
       {{1, "", "ACTIVO", "", 1},
        {2, "", "DISPONIBLE", "", 2},
        {3, "1.1.05.", "CAJA", "", 3},
        {2, "1.3.", "DEUDORES", "", 4}},
       2,
       true,
       join({{heading("ACTIVO"), "", heading("DISPONIBLE"), ""},
             total("TOTAL DISPONIBLE", 100000, 2, 0),
             {leaf("DEUDORES", 5000)},
             total("TOTAL ACTIVO", 105000, 2, 1)}),
       {{2, 100000}, {4, 5000}, {1, 105000}}},
      {"a minus on a leaf left out of the print still counts negated",
       {{1, "", "PASIVO", "", 1}, {2, "2.-", "OBLIGACIONES", "", 2}},
       1,
       true,
       join({{heading("PASIVO"), ""}, total("TOTAL PASIVO", 40000, 1, 0)}),
       {{1, 40000}}},
      {"a plus prints the amount without sign",
       {{1, "", "PASIVO", "", 1}, {2, "2.+", "OBLIGACIONES", "", 2}},
       3,
       true,
       join({{heading("PASIVO"), "", leaf("OBLIGACIONES", 40000)}, total("TOTAL PASIVO", -40000, 3, 2)}),
       {{1, -40000}, {2, 40000}}},
      {"profit and loss: no heading and no TOTAL word on level 1",
       {{1, "", "UTILIDAD", "", 1}, {2, "4.1.-", "INGRESOS", "", 2}, {2, "5.", "GASTOS", "", 3}},
       3,
       false,
       join({{leaf("INGRESOS", 100000), leaf("GASTOS", 25050)}, total(blanks(6) + "UTILIDAD", 125050, 3, 2)}),
       {{1, 125050}, {2, 100000}, {3, 25050}}},
      {"a code not in the chart is worth 0",
       {{1, "9.9.", "NADA", "", 1}},
       3,
       true,
       {leaf("NADA", 0)},
       {{1, 0}}},
  };
  for (const Case& c : cases) {
    // The lookup returns the balance for a known code and 0 for any other, so it never returns an
    // empty optional here.
    const auto out = accounting::lay_out_statement(c.rows, c.levels, c.balance_sheet,
                                                   [](const FormatLine&, const std::string& code) -> std::optional<Cents> {
                                                     auto it = kBalances.find(code);
                                                     return it == kBalances.end() ? 0 : it->second;
                                                   });
    EXPECT_EQ(out.lines, c.expected) << c.name;
    // Copied into a map so the comparison ignores the order the values were written in.
    const std::map<uint32_t, Cents> values(out.values.begin(), out.values.end());
    EXPECT_EQ(values, c.values) << c.name;
    EXPECT_FALSE(out.overflow) << c.name;
  }
}

TEST(StatementPrint, ASumPastTheLimitPrintsAsAsterisksAndIsTold) {
  const std::vector<FormatLine> rows = {
      {1, "", "ACTIVO", "", 1}, {2, "1.", "UNO", "", 2}, {2, "2.", "DOS", "", 3}};
  // Each leaf is worth kMaxCents, so the group's sum of two passes the limit.
  const auto out = accounting::lay_out_statement(
      rows, 3, true, [](const FormatLine&, const std::string&) { return std::optional<Cents>(accounting::kMaxCents); });
  EXPECT_TRUE(out.overflow);
  // Six lines: heading, blank, two leaves, the total, and its rule.
  ASSERT_EQ(out.lines.size(), 6u);
  // The total at index 4 prints as asterisks instead of a figure.
  EXPECT_NE(out.lines[4].find(std::string(21, '*')), std::string::npos) << out.lines[4];
  // The total's VALOR is not written with a wrong figure.
  for (const auto& [record, value] : out.values) EXPECT_NE(record, 1u);
}

}  // namespace
