// The trial balance's layout over a chart of 5,000 cards whose balance
// records hold 1,000,000 journal lines (summed once, as posting leaves
// them): the report reads each card's balance record once, so its cost is
// that of the cards, whatever the lines behind them.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "accounting/trial_balance.h"

namespace {

std::vector<accounting::TrialCard> chart_with_lines() {
  // 5 classes, 10 groups each, 10 subgroups each, 9 accounts each: 5,000
  // cards with their groups and 4,500 detail accounts.
  std::vector<accounting::TrialCard> cards;
  std::vector<size_t> details;
  for (int a = 1; a <= 5; ++a) {
    const std::string c1 = std::to_string(a) + ".";
    cards.push_back({c1, "CLASE " + c1, 0, 0, 0});
    for (int b = 10; b < 20; ++b) {
      const std::string c2 = c1 + std::to_string(b) + ".";
      cards.push_back({c2, "GRUPO " + c2, 0, 0, 0});
      for (int c = 10; c < 20; ++c) {
        const std::string c3 = c2 + std::to_string(c) + ".";
        cards.push_back({c3, "SUBGRUPO " + c3, 0, 0, 0});
        for (int d = 11; d < 20; ++d) {
          details.push_back(cards.size());
          cards.push_back({c3 + std::to_string(d), "CUENTA " + c3 + std::to_string(d), 0, 0, 0});
        }
      }
    }
  }
  std::mt19937 random(7);
  for (int line = 0; line < 1'000'000; ++line) {
    const size_t i = details[random() % details.size()];
    const accounting::Cents amount = static_cast<accounting::Cents>(random() % 10'000'000);
    // The account and its three groups before it in the chart.
    for (size_t g = i + 1; g-- > 0;) {
      const std::string& code = cards[g].code;
      if (g != i && cards[i].code.rfind(code, 0) != 0) continue;
      *(line % 2 ? cards[g].debits : cards[g].credits) += amount;
      if (code.find('.') == code.size() - 1) break;
    }
  }
  return cards;
}

void BM_TrialBalanceLayout(benchmark::State& state) {
  const auto cards = chart_with_lines();
  for (auto _ : state) {
    auto layout = accounting::lay_out_trial_balance(cards, 0);
    benchmark::DoNotOptimize(layout);
    if (layout.differs) state.SkipWithError("the groups differ from the final total");
  }
}
BENCHMARK(BM_TrialBalanceLayout)->Unit(benchmark::kMillisecond);

}  // namespace
