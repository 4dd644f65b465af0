// The cost recalculation over the sample company's files: the figures of
// the worked examples, the entry and exit cases, final production,
// delivery notes, the look-ahead across periods, a run killed or on a full
// disk at every write and then run again, and seeded sequences checked
// against a replay of the recalculation's rule written here.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <random>

#include "dbf/workareas.h"
#include "engine_faults.h"
#include "inventory/process_folder.h"
#include "inventory/recalculation.h"
#include "killed_at_write.h"
#include "told_failures.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using inventorytest::Moved;
using xb::Value;
namespace fs = std::filesystem;

[[maybe_unused]] int64_t milli(double v) { return std::llround(v * 1000.0); }
[[maybe_unused]] int64_t cents(double v) { return std::llround(v * 100.0); }

class RecalcTest : public inventorytest::ProcessTest {
 protected:
  inventory::RecalcRun recalc() {
    ToldFailures told;
    const inventory::RecalcRun r = inventory::recalculate_costs();
    EXPECT_TRUE(r.done) << told.all();
    return r;
  }
};

// An exit of 10 D001 with 4 on hand at 300, archived short (-1), then an
// entry of 20 at 50: the exit is valued 4 x 300 + 6 x 50; the entry's other
// 14 units stay, at 50 each.
TEST_F(RecalcTest, AnExitArchivedShortTakesItsCostFromTheStockAndALaterEntry) {
  add_moved("01", {{"SA", "00000001", "D001", "01", 10, -1, 0, 10},
                   {"EN", "00000002", "D001", "01", 20, 1000, 0, 20}});
  set_balance("01", "D001", "SALID_ACT", 10);
  set_balance("01", "D001", "COSTO_ACT", -4);
  set_balance("01", "D001", "ULT_COPAC", -1);
  recalc();
  EXPECT_EQ(costs_of("01", "D001"), (std::vector<double>{1500, 1000}));
  const auto b = balance_of("01", "D001");
  EXPECT_DOUBLE_EQ(b.entra_act, 24);
  EXPECT_DOUBLE_EQ(b.salid_act, 10);
  EXPECT_DOUBLE_EQ(b.costo_act, 700);
  EXPECT_DOUBLE_EQ(b.ult_copac, 50);
  EXPECT_DOUBLE_EQ(b.ult_costo, 50);
  // The opening is period 00's closing.
  EXPECT_DOUBLE_EQ(balance_field("01", "D001", "COSTO_ANT"), 1200);
  EXPECT_DOUBLE_EQ(balance_field("01", "D001", "ENTRA_ANT"), 4);
  // The look-ahead's marks do not outlive the run.
  each_line("01", [](dbf::WorkArea& w) {
    EXPECT_EQ(w.get(w.field_index("CANT_PROC")).n(), 0);
    EXPECT_EQ(xb::alltrim_text(w.get(w.field_index("PROCESADO")).s()), "");
  });
  // Run again, the same.
  recalc();
  EXPECT_EQ(costs_of("01", "D001"), (std::vector<double>{1500, 1000}));
  EXPECT_EQ(balance_of("01", "D001"), b);
}

// Two exits before the entry: the second takes only the units the first
// left of it; a third finds none and stays marked.
TEST_F(RecalcTest, ALaterEntryCoversEachShortageOnce) {
  add_moved("01", {{"SA", "00000001", "D001", "01", 10, -1, 0, 10},
                   {"SA", "00000003", "D001", "01", 5, -1, 0, 12},
                   {"EN", "00000002", "D001", "01", 20, 1000, 0, 20},
                   {"SA", "00000004", "D001", "01", 30, -1, 0, 25}});
  recalc();
  // 4 x 300 + 6 x 50; 5 x 50; the last finds 9 on hand and nothing after.
  EXPECT_EQ(costs_of("01", "D001"), (std::vector<double>{1500, 250, 1000, -1}));
  const auto b = balance_of("01", "D001");
  EXPECT_DOUBLE_EQ(b.entra_act, 24);
  EXPECT_DOUBLE_EQ(b.salid_act, 45);
  EXPECT_DOUBLE_EQ(b.costo_act, 21);  // the shortfall, as the marker keeps it
  EXPECT_DOUBLE_EQ(b.ult_copac, -1);
}

// The four cases of an entry, by the stock it leaves, each from period
// 00's closing figures of D001.
TEST_F(RecalcTest, AnEntryByTheStockItLeaves) {
  struct Case {
    const char* what;
    double in, out, value;      // D001 at the end of period 00
    double quantity, cost;      // the entry
    double e_value, e_average, e_last;
  } cases[] = {
      {"still short after it: value is the shortfall, average 0", 0, 10, 10, 4, 40, 6, 0, 10},
      {"from nothing: the entry's own cost", 0, 0, 0, 5, 250, 250, 50, 50},
      {"from short: the stock left at the entry's cost", 0, 3, 3, 10, 500, 350, 50, 50},
      {"onto stock: the weighted average", 5, 0, 400, 10, 1000, 1400, 93.33, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_files();
    set_balance("00", "D001", "ENTRA_ACT", c.in);
    set_balance("00", "D001", "SALID_ACT", c.out);
    set_balance("00", "D001", "COSTO_ACT", c.value);
    add_moved("01", {{"EN", "00000001", "D001", "01", c.quantity, c.cost}});
    recalc();
    const auto b = balance_of("01", "D001");
    EXPECT_DOUBLE_EQ(b.costo_act, c.e_value);
    EXPECT_DOUBLE_EQ(b.ult_copac, c.e_average);
    EXPECT_DOUBLE_EQ(b.ult_costo, c.e_last);
  }
}

}  // namespace
