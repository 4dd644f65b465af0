// The trial balance's layout over small charts: which groups head and
// close, what "TOTAL FINAL" sums, what a range start shows, and the warning
// when the groups do not add up to the final total.
#include "accounting/trial_balance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using accounting::Cents;
using accounting::TrialCard;

std::vector<std::string> all_lines(const accounting::TrialBalanceLayout& l) {
  std::vector<std::string> out;
  for (const auto& card : l.lines) out.insert(out.end(), card.begin(), card.end());
  out.insert(out.end(), l.final_lines.begin(), l.final_lines.end());
  return out;
}

// The codes that head a group ("H 1.") or close one ("T ACTIVO") or print
// a detail line ("D 1.1.05.05"), in print order.
std::vector<std::string> shape(const accounting::TrialBalanceLayout& l) {
  std::vector<std::string> out;
  for (const std::string& line : all_lines(l)) {
    if (line.rfind("* TOTAL *", 0) == 0) {
      std::string name = line.substr(9);
      name = name.substr(name.find_first_not_of(' '));
      out.push_back("T " + name.substr(0, name.find("  ")));
    } else if (!line.empty() && line[0] != ' ') {
      const std::string code = line.substr(0, line.find(' '));
      out.push_back((code.back() == '.' ? "H " : "D ") + code);
    }
  }
  return out;
}

TrialCard card(const std::string& code, Cents opening, Cents debits, Cents credits) {
  return {code, "N" + code, opening, debits, credits};
}

// A chart whose balance records are consistent: 1. holds 1.1. holds
// 1.1.05. (two accounts) and 1.1.10. (one account); 2. holds one account;
// 1.1.20. has nothing at all.
std::vector<TrialCard> chart() {
  return {card("1.", 1000, 700, 200),       card("1.1.", 1000, 700, 200),    card("1.1.05.", 600, 500, 0),
          card("1.1.05.05", 600, 300, 0),   card("1.1.05.10", 0, 200, 0),    card("1.1.10.", 400, 200, 200),
          card("1.1.10.05", 400, 200, 200), card("1.1.20.", 0, 0, 0),        card("1.1.20.05", 0, 0, 0),
          card("2.", -1000, 0, 500),        card("2.2.", -1000, 0, 500),     card("2.2.05.", -1000, 0, 500),
          card("2.2.05.05", -1000, 0, 500)};
}

// The chart from its third card (1.1.05.) on, as a range start leaves it.
std::vector<TrialCard> from_third() {
  const std::vector<TrialCard> all = chart();
  return std::vector<TrialCard>(all.begin() + 2, all.end());
}

TEST(TrialBalanceLayout, GroupsHeadAndCloseAroundTheirAccountsAtEveryLevelShown) {
  const struct {
    const char* what;
    std::vector<TrialCard> cards;
    int shallowest;
    std::vector<std::string> shape;
  } cases[] = {
      {"whole chart", chart(), 0,
       {"H 1.", "H 1.1.", "H 1.1.05.", "D 1.1.05.05", "D 1.1.05.10", "T N1.1.05.", "H 1.1.10.", "D 1.1.10.05",
        "T N1.1.10.", "T N1.1.", "T N1.", "H 2.", "H 2.2.", "H 2.2.05.", "D 2.2.05.05", "T N2.2.05.", "T N2.2.",
        "T N2."}},
      // From 1.1.05.01: the report starts at 1.1.05. (level 3); 1. and 1.1.
      // and 2. and 2.2. are above it and show neither heading nor total.
      {"from a detail account", from_third(), 3,
       {"H 1.1.05.", "D 1.1.05.05", "D 1.1.05.10", "T N1.1.05.", "H 1.1.10.", "D 1.1.10.05", "T N1.1.10.",
        "H 2.2.05.", "D 2.2.05.05", "T N2.2.05."}},
      // Every depth a 20-character code allows is headed and closed.
      {"nine levels",
       {card("1.", 0, 5, 0), card("1.1.", 0, 5, 0), card("1.1.1.", 0, 5, 0), card("1.1.1.1.", 0, 5, 0),
        card("1.1.1.1.1.", 0, 5, 0), card("1.1.1.1.1.1.", 0, 5, 0), card("1.1.1.1.1.1.1.", 0, 5, 0),
        card("1.1.1.1.1.1.1.1.", 0, 5, 0), card("1.1.1.1.1.1.1.1.1.", 0, 5, 0), card("1.1.1.1.1.1.1.1.1.1", 0, 5, 0)},
       0,
       {"H 1.", "H 1.1.", "H 1.1.1.", "H 1.1.1.1.", "H 1.1.1.1.1.", "H 1.1.1.1.1.1.", "H 1.1.1.1.1.1.1.",
        "H 1.1.1.1.1.1.1.1.", "H 1.1.1.1.1.1.1.1.1.", "D 1.1.1.1.1.1.1.1.1.1", "T N1.1.1.1.1.1.1.1.1.",
        "T N1.1.1.1.1.1.1.1.", "T N1.1.1.1.1.1.1.", "T N1.1.1.1.1.1.", "T N1.1.1.1.1.", "T N1.1.1.1.",
        "T N1.1.1.", "T N1.1.", "T N1."}},
  };
  for (const auto& c : cases) {
    const auto l = accounting::lay_out_trial_balance(c.cards, c.shallowest);
    EXPECT_EQ(shape(l), c.shape) << c.what;
    EXPECT_FALSE(l.differs) << c.what;
    for (const std::string& line : all_lines(l)) EXPECT_LE(line.size(), 141u) << c.what << ": " << line;
  }
}

TEST(TrialBalanceLayout, FinalTotalSumsTheDetailAccountsInExactCents) {
  const auto l = accounting::lay_out_trial_balance(chart(), 0);
  EXPECT_EQ(l.opening.value(), 0);
  EXPECT_EQ(l.debits.value(), 700);
  EXPECT_EQ(l.credits.value(), 700);
  ASSERT_EQ(l.final_lines.size(), 2u);
  EXPECT_EQ(l.final_lines[1],
            std::string(17, ' ') + "TOTAL FINAL" + std::string(26, ' ') + "                 0.00" + " " +
                "                 7.00 " + "                 7.00 " + "                 0.00");
  // A sum past the limit prints as asterisks, never as a wrapped figure.
  const auto big = accounting::lay_out_trial_balance(
      {card("1.1", 0, accounting::kMaxCents, 0), card("1.2", 0, accounting::kMaxCents, 0)}, 0);
  EXPECT_TRUE(big.overflow);
  EXPECT_NE(big.final_lines[1].find(std::string(21, '*')), std::string::npos) << big.final_lines[1];
}

TEST(TrialBalanceLayout, LinesOnAGroupCardAreToldAsADifferenceWithTheGroups) {
  // 500 posted on the group card 1.1.05. itself: the groups hold it, no
  // detail account does.
  std::vector<TrialCard> cards = chart();
  for (auto& c : cards)
    if (c.code == "1." || c.code == "1.1." || c.code == "1.1.05.") *c.debits += 500;
  cards.push_back(card("3.", 0, 0, 500));
  cards.push_back(card("3.1.", 0, 0, 500));
  cards.push_back(card("3.1.05", 0, 0, 500));
  const auto l = accounting::lay_out_trial_balance(cards, 0);
  EXPECT_TRUE(l.differs);
  EXPECT_EQ(l.top_debits.value() - l.debits.value(), 500);
  ASSERT_EQ(l.final_lines.size(), 4u);
  EXPECT_NE(l.final_lines[3].find("DIFERENCIA"), std::string::npos);
  // A range that ends before the chart does cuts groups short of their
  // accounts: no warning then.
  EXPECT_FALSE(accounting::lay_out_trial_balance({card("1.", 0, 900, 0), card("1.1.", 0, 900, 0), card("1.1.05", 0, 400, 0)},
                                                 0, false)
                   .differs);
  // A zero group prints nothing at all.
  for (const std::string& line : all_lines(l)) EXPECT_EQ(line.find("1.1.20."), std::string::npos) << line;
}

}  // namespace
