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

#include "dbf/table_check.h"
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

namespace {

// A final production: its entry is valued at its components' exits that
// follow it, a component at no cost counted at its standard cost.
TEST_F(RecalcTest, AFinalProductionIsValuedAtItsComponents) {
  set_balance("00", "A001", "ENTRA_ACT", 10);
  set_balance("00", "A001", "COSTO_ACT", 300);
  set_balance("00", "A001", "ULT_COPAC", 30);
  set_balance("00", "A002", "ENTRA_ACT", 5);
  Moved entry{"EN", "PR000001", "K001", "01", 2, 0};
  entry.transfer = true;
  entry.prod_fin = "PR000001";
  entry.no_itm_prd = "K001";
  entry.art_ajust = "OP000001";
  Moved a{"SA", "PR000001", "A001", "01", 10, 0}, b{"SA", "PR000001", "A002", "01", 1, 0};
  for (Moved* m : {&a, &b}) {
    m->transfer = true;
    m->prod_fin = "PR000001";
    m->no_itm_prd = "K001";
  }
  b.csti_prd = 80;
  add_moved("01", {entry, a, b});
  const auto r = recalc();
  EXPECT_TRUE(r.production_met);
  // A001's 10 leave at 30 each; A002's one at its average 0, so its
  // standard cost counts: (300 + 80) / 2 a unit.
  EXPECT_EQ(costs_of("01", "A001"), std::vector<double>{300});
  EXPECT_EQ(costs_of("01", "A002"), std::vector<double>{0});
  EXPECT_EQ(costs_of("01", "K001"), std::vector<double>{380});
  const auto k = balance_of("01", "K001");
  EXPECT_DOUBLE_EQ(k.costo_act, 380);
  EXPECT_DOUBLE_EQ(k.ult_copac, 190);
}

// An invoice line taken from a delivery note leaves at the note's unit
// cost; one short of stock whose note cannot be found stays at 0, an
// ordinary exit that nothing covers at -1.
TEST_F(RecalcTest, DeliveryNotesAndUncoveredShortages) {
  {
    dbf::WorkAreas& W = dbf::workareas();
    W.select(0);
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& h = W.open(folder.file("PRUEBA/ZQTRAALB.DBF"), "NOTAS", o);
    ASSERT_TRUE(h.append_blank());
    h.put(h.field_index("TIPO"), Value::str("FA"));
    h.put(h.field_index("NUMERO"), Value::str("00000009"));
    h.put(h.field_index("ALBPER"), Value::str("01"));
    h.commit();
    W.close(h.number());
  }
  set_balance("00", "A001", "ENTRA_ACT", 10);
  set_balance("00", "A001", "COSTO_ACT", 1000);
  set_balance("00", "A001", "ULT_COPAC", 100);
  Moved note{"FA", "00000009", "A001", "01", 2, 150, 0, 3};
  Moved invoice{"FC", "00000010", "A001", "01", 2, 0, 500, 5};
  invoice.bultos = 2;
  invoice.npedido = "REMISION";
  invoice.orden_prod = "00000009";
  Moved lost{"FC", "00000011", "A002", "01", 3, 0, 500, 5};
  lost.bultos = 3;
  lost.npedido = "REMISION";
  lost.orden_prod = "00000077";
  add_moved("01", {note, invoice, lost, {"SA", "00000012", "K001", "01", 4, -1, 0, 6}});
  recalc();
  // The note at the average 100 (archived at 75); the invoice at the note's
  // unit cost as recalculated just before it.
  EXPECT_EQ(costs_of("01", "A001"), (std::vector<double>{200, 200}));
  EXPECT_EQ(costs_of("01", "A002"), std::vector<double>{0});
  EXPECT_EQ(costs_of("01", "K001"), std::vector<double>{-1});
}

// A shortage in one period is covered by an entry of the next; the next
// period opens with the first one's closing and its entry, partly used,
// still counts whole in its own stock.
TEST_F(RecalcTest, TheLookAheadReachesTheFollowingPeriods) {
  set_period("01", "02");
  add_moved("01", {{"SA", "00000001", "D001", "01", 10, -1, 0, 10}});
  add_moved("02", {{"EN", "00000002", "D001", "01", 20, 1000, 0, 3}});
  recalc();
  EXPECT_EQ(costs_of("01", "D001"), std::vector<double>{1500});
  const auto jan = balance_of("01", "D001");
  EXPECT_DOUBLE_EQ(jan.costo_act, 6);  // short 6: the marker
  EXPECT_DOUBLE_EQ(jan.ult_copac, -1);
  EXPECT_DOUBLE_EQ(balance_field("02", "D001", "COSTO_ANT"), 6);
  EXPECT_DOUBLE_EQ(balance_field("02", "D001", "SALID_ANT"), 10);
  const auto feb = balance_of("02", "D001");
  EXPECT_DOUBLE_EQ(feb.costo_act, 700);
  EXPECT_DOUBLE_EQ(feb.ult_copac, 50);
}

}  // namespace

namespace {

// Half away from zero, as the fields round.
int64_t divide_rounded(int64_t num, int64_t den) {
  if (den == 0) return 0;
  const bool negative = (num < 0) != (den < 0);
  const int64_t n = std::llabs(num), d = std::llabs(den);
  const int64_t q = (2 * n + d) / (2 * d);
  return negative ? -q : q;
}

// A line of the seeded sequences: whole units, entries at whole cents a
// unit, so every figure the rule gives is exact.
struct Seq {
  std::string period{}, kind{}, item{};
  int64_t units = 0, cost = 0;  // cost in cents
  int day = 0;
  std::string stamp{};
};

// The recalculation's rule, replayed here over the lines of each item in
// date order, in thousandths of a unit and cents: entries by the stock
// they leave, exits at the average, an exit beyond the stock valued from
// what is on hand and the later entries (this period's, then the next
// ones'), each later unit used once; adjustments by quantity or by value.
struct Replay {
  struct State {
    int64_t in = 0, out = 0, value = 0, average = 0, last = 0;
  };
  std::map<std::string, std::map<std::string, State>> closing;  // period, item
  std::map<size_t, int64_t> line_cost;                          // by index in the sequence

  Replay(const std::vector<Seq>& lines, const std::vector<std::string>& periods, const std::vector<std::string>& items) {
    std::vector<int64_t> used(lines.size(), 0);
    auto order_of = [&](const std::string& period, const std::string& item) {
      std::vector<size_t> out;
      for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].period == period && lines[i].item == item) out.push_back(i);
      std::stable_sort(out.begin(), out.end(), [&](size_t a, size_t b) {
        return std::tie(lines[a].day, lines[a].stamp) < std::tie(lines[b].day, lines[b].stamp);
      });
      return out;
    };
    std::map<std::string, State> state;
    for (const std::string& p : periods) {
      for (const std::string& item : items) {
        State& s = state[item];
        bool valued = s.value >= 0;
        const auto own = order_of(p, item);
        for (size_t k = 0; k < own.size(); ++k) {
          const Seq& l = lines[own[k]];
          const int64_t q = l.units * 1000;
          auto set_average = [&] { s.average = divide_rounded(s.value * 1000, s.in - s.out); };
          if (l.kind == "EN") {
            s.in += q;
            s.last = divide_rounded(l.cost * 1000, q);
            const int64_t stock = s.in - s.out;
            if (stock <= 0) {
              s.average = 0;
              s.value = (s.out - s.in) / 10;
            } else if (stock == q) {
              s.average = s.last;
              s.value = l.cost;
            } else if (stock < q) {
              s.average = s.last;
              s.value = divide_rounded(s.average * stock, 1000);
            } else {
              s.value += l.cost;
              set_average();
            }
            line_cost[own[k]] = l.cost;
          } else if (l.kind == "SA") {
            const int64_t available = s.in - s.out;
            int64_t cost;
            if (q <= available) {
              cost = divide_rounded(q * s.average, 1000);
              s.out += q;
              s.value -= cost;
              set_average();
            } else {
              // What is on hand (nothing once short), then later entries.
              int64_t need = available < 0 ? q : q - available;
              int64_t cover_q = available < 0 ? 0 : available, cover_v = available < 0 ? 0 : s.value;
              std::vector<size_t> later(own.begin() + static_cast<long>(k) + 1, own.end());
              for (size_t j = std::find(periods.begin(), periods.end(), p) - periods.begin() + 1; j < periods.size(); ++j)
                for (size_t i : order_of(periods[j], item)) later.push_back(i);
              for (size_t i : later) {
                if (need == 0) break;
                const Seq& e = lines[i];
                if (e.kind != "EN" && !(e.kind == "AJ" && e.units > 0)) continue;
                const int64_t eq = e.units * 1000, take = std::min(need, eq - used[i]);
                if (take <= 0) continue;
                used[i] += take;
                cover_q += take;
                cover_v += e.kind == "EN" ? e.cost / e.units * take / 1000 : 0;
                need -= take;
              }
              if (need > 0) valued = false;
              cost = valued ? cover_v * q / cover_q : -100;
              s.out += q;
              s.last = divide_rounded(cost * 1000, q);
              s.value = (s.out - s.in) / 10;
              set_average();
            }
            line_cost[own[k]] = cost;
          } else if (q != 0) {
            if (q < 0) s.out -= q;
            else s.in += q;
            set_average();
            line_cost[own[k]] = 0;
          } else {
            s.value += l.cost;
            set_average();
            line_cost[own[k]] = l.cost;
          }
        }
        closing[p][item] = s;
      }
    }
  }
};

std::vector<Seq> seeded_lines(unsigned seed, const std::vector<std::string>& periods, int per_period) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* items[] = {"A001", "A002", "K001"};
  const char* kinds[] = {"EN", "EN", "SA", "SA", "SA", "AJ"};
  std::vector<Seq> out;
  for (const std::string& p : periods)
    for (int n = 0; n < per_period; ++n) {
      Seq l{p, kinds[pick(6)], items[pick(3)]};
      l.units = 1 + pick(20);
      if (l.kind == "EN") l.cost = l.units * (1 + pick(50000));
      if (l.kind == "SA") l.cost = -100;  // as archived short; the rule gives it its cost
      if (l.kind == "AJ") {
        l.units = pick(3) == 0 ? 0 : pick(11) - 5;
        l.cost = l.units == 0 ? pick(20001) - 10000 : 0;
      }
      l.day = 1 + n * 27 / per_period;
      char stamp[16];
      std::snprintf(stamp, sizeof stamp, "%02d:%02d", n / 60, n % 60);
      l.stamp = stamp;
      out.push_back(l);
    }
  return out;
}

class RecalcReplayTest : public RecalcTest {
 protected:
  const std::vector<std::string> periods_ = {"01", "02"};
  const std::vector<std::string> items_ = {"A001", "A002", "K001"};

  void write(const std::vector<Seq>& lines) {
    set_period("01", "02");
    for (const std::string& p : periods_) {
      std::vector<Moved> moved;
      for (const Seq& l : lines)
        if (l.period == p)
          moved.push_back({l.kind, "00000001", l.item, "01", static_cast<double>(l.units),
                           static_cast<double>(l.cost) / 100.0, 0, l.day, l.stamp});
      add_moved(p, moved);
    }
  }

  // The files hold what the replay gives: every line's cost, every item's
  // closing figures of each period and the next period's opening.
  void expect_replayed(const std::vector<Seq>& lines) {
    const Replay r(lines, periods_, items_);
    for (const std::string& p : periods_) {
      SCOPED_TRACE("period " + p);
      std::vector<int64_t> stored, expected;
      each_line(p, [&](dbf::WorkArea& w) { stored.push_back(cents(w.get(w.field_index("COSTO_TOT")).n())); });
      for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].period == p) expected.push_back(r.line_cost.at(i));
      EXPECT_EQ(stored, expected);
      for (const std::string& item : items_) {
        SCOPED_TRACE(item);
        const auto b = balance_of(p, item);
        const Replay::State& s = r.closing.at(p).at(item);
        EXPECT_EQ(milli(b.entra_act), s.in);
        EXPECT_EQ(milli(b.salid_act), s.out);
        EXPECT_EQ(cents(b.costo_act), s.value);
        EXPECT_EQ(cents(b.ult_copac), s.average);
      }
    }
    for (const std::string& item : items_)
      EXPECT_EQ(cents(balance_field("02", item, "COSTO_ANT")), r.closing.at("01").at(item).value) << item;
  }
};

TEST_F(RecalcReplayTest, SeededSequencesAgreeWithTheReplayOfTheRule) {
  for (unsigned seed : {5u, 66u, 2027u}) {
    SCOPED_TRACE(seed);
    fresh_files();
    const auto lines = seeded_lines(seed, periods_, 40);
    write(lines);
    recalc();
    expect_replayed(lines);
    if (HasFailure()) break;
  }
}

// Killed at any write, or with the disk full at any write, the files are
// whole (each balance file old or new, every bag right), and the run made
// again gives what an uninterrupted run gives.
TEST_F(RecalcReplayTest, AKilledOrFullDiskRunIsFinishedByRunningItAgain) {
  const auto lines = seeded_lines(31, periods_, 12);
  write(lines);
  const fs::path company = folder.file("PRUEBA"), snapshot = folder.file("PRUEBA.snap");
  fs::copy(company, snapshot, fs::copy_options::recursive);
  auto restore = [&] {
    dbf::workareas().close_all();
    fs::remove_all(company);
    fs::copy(snapshot, company, fs::copy_options::recursive);
  };
  auto whole = [&] {
    for (const std::string& p : periods_) {
      for (const auto& fault : dbf::check_table(folder.file("PRUEBA/ZQTRAINV." + p),
                                                {folder.file("PRUEBA/ZQTRINX1." + p), folder.file("PRUEBA/ZQTRINX2." + p)}))
        ADD_FAILURE() << fault;
      EXPECT_EQ(records_of("PRUEBA/ZQDAAINV." + p), records_of("PRUEBA/ZQDAAINV.00"));
    }
  };
  for (int at = 1; at < 2000; ++at) {
    SCOPED_TRACE("killed at write " + std::to_string(at));
    restore();
    const ChildEnd end = run_killed_at_write(at, [] { return inventory::recalculate_costs().done; });
    whole();
    recalc();
    expect_replayed(lines);
    if (HasFailure() || !end.killed) break;
  }
  for (int at = 1; at < 2000; ++at) {
    SCOPED_TRACE("disk full at write " + std::to_string(at));
    restore();
    int writes = 0;
    {
      ToldFailures told;
      // A failed write is never reported as done, except the date a table
      // notes in its header as it closes.
      bool only_the_date = true;
      engine_faults().write_fault = [&](const std::string&, uint64_t offset, size_t length) {
        if (++writes != at) return 0;
        only_the_date = offset == 1 && length == 3;
        return ENOSPC;
      };
      const bool done = inventory::recalculate_costs().done;
      EXPECT_TRUE(!done || writes < at || only_the_date);
      engine_faults().write_fault = nullptr;
    }
    whole();
    recalc();
    expect_replayed(lines);
    if (HasFailure() || writes < at) break;
  }
}

}  // namespace
