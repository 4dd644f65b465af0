// The inventory archive over the sample company's tables: seeded random
// sequences of entries, exits and adjustments archived and checked against
// invariants that do not come from the archive itself (the stock per
// warehouse against the movements and the balances, a replay of the cost
// rule written here, the voucher to the cent); the same after a kill at
// each write; the lines that stay pending; the warehouse columns.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "accounting/cents.h"
#include "dbf/table_check.h"
#include "dbf/workareas.h"
#include "engine_faults.h"
#include "killed_at_write.h"
#include "inventory/archive.h"
#include "inventory/archive_intent.h"
#include "inventory/item_add.h"
#include "inventory/item_tables.h"
#include "inventory/movement_lines.h"
#include "inventory/movement_save.h"
#include "inventory/movement_voucher.h"
#include "runner/tpublic.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "runner/dbuse.h"
#include "xbase/functions.h"
#include "inventory/item_folder.h"
#include "inventory/warehouse_columns.h"
#include "kit/scripted_user.h"
#include "told_failures.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;
namespace fs = std::filesystem;

// A pending line as the test writes it.
struct Line {
  std::string kind, number, item, warehouse;
  double quantity = 0, cost = 0, price = 0;
  bool transfer = false, accounted = true;
};

int64_t milli(double v) { return std::llround(v * 1000.0); }
int64_t cents(double v) { return std::llround(v * 100.0); }

// Half away from zero, as the fields round.
int64_t divide_rounded(int64_t num, int64_t den) {
  if (den == 0) return 0;
  const bool negative = (num < 0) != (den < 0);
  const int64_t n = std::llabs(num), d = std::llabs(den);
  const int64_t q = (2 * n + d) / (2 * d);
  return negative ? -q : q;
}

// An item's balance as the archive's rules move it, in thousandths of a
// unit and cents.
struct Model {
  int64_t in = 0, out = 0, value = 0, average = 0, last = 0;
  int64_t stock() const { return in - out; }
  void set_average() { average = stock() == 0 ? 0 : divide_rounded(value * 1000, stock()); }
  // What an archived line did: its cost and what it took from the value.
  struct Applied {
    int64_t cost = 0, taken = 0;
  };
  // Applies `l` and returns what it did; `exit`: what the exit line of a
  // transfer's entry line did (it comes back in at that cost, giving back
  // what the exit took).
  Applied apply(const Line& l, std::optional<Applied> exit = std::nullopt) {
    const int64_t q = milli(l.quantity);
    const int64_t value_before = value;
    int64_t line_cost = cents(l.cost);
    if (l.kind[0] == 'E' && exit) {
      in += q;
      if (exit->cost >= 0) last = q == 0 ? 0 : divide_rounded(exit->cost * 1000, q);
      value += exit->taken;
      set_average();
      return {exit->cost, 0};
    }
    if (l.kind[0] == 'E') {
      in += q;
      last = q == 0 ? 0 : divide_rounded(line_cost * 1000, q);
      if (q != 0) value += line_cost;
      set_average();
    } else if (l.kind == "SA") {
      const int64_t before = stock();
      out += q;
      if (q > before) {
        value = -before / 10;
        average = -100;
        line_cost = -100;
      } else {
        line_cost = divide_rounded(q * average, 1000);
        value -= line_cost;
        set_average();
      }
    } else if (l.kind == "AJ") {
      if (q < 0) out -= q;
      else if (q > 0) in += q;
      else value += cents(l.cost);
      set_average();
      if (q != 0) line_cost = 0;
    }
    return {line_cost, value_before - value};
  }
};

// The place of a transfer's entry line `i` among `lines`: its exit line
// (same number and item, same place among that item's lines), or -1.
int exit_of(const std::vector<Line>& lines, size_t i) {
  const Line& e = lines[i];
  if (!e.transfer || e.kind != "EN") return -1;
  auto rank = [&](const std::string& kind, size_t upto) {
    int n = 0;
    for (size_t k = 0; k < upto; ++k)
      n += lines[k].transfer && lines[k].kind == kind && lines[k].number == e.number && lines[k].item == e.item;
    return n;
  };
  const int place = rank("EN", i);
  for (size_t k = 0; k < lines.size(); ++k)
    if (lines[k].transfer && lines[k].kind == "SA" && lines[k].number == e.number && lines[k].item == e.item &&
        rank("SA", k) == place)
      return static_cast<int>(k);
  return -1;
}

// The order the archive meets `lines` in, worked from the documents alone:
// by kind and number, as the pending file's TIPO+NUMERO order sorts them
// (byte by byte), each document's lines as written; a transfer's entry lines
// right after the lines of its exit's document, as written.
std::vector<size_t> archive_order(const std::vector<Line>& lines) {
  struct Place {
    std::string key;
    int side = 0;  // 1: a transfer's entry side, after its exit's document
    size_t written = 0;
  };
  std::vector<Place> places;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    const bool entry_side = exit_of(lines, i) >= 0;
    places.push_back({(entry_side ? std::string("SA") : l.kind) + l.number, entry_side ? 1 : 0, i});
  }
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return std::tie(a.key, a.side, a.written) < std::tie(b.key, b.side, b.written);
  });
  std::vector<size_t> order;
  for (const Place& p : places) order.push_back(p.written);
  return order;
}

double number(dbf::WorkArea& w, const char* f) {
  const Value v = w.get(w.field_index(f));
  return v.is_num() ? v.n() : 0;
}
std::string text(dbf::WorkArea& w, const char* f) {
  const int i = w.field_index(f);
  return i < 0 ? std::string() : xb::rtrim_text(w.get(i).s());
}

class ArchiveTest : public inventorytest::ItemTest {
 protected:
  void SetUp() override {
    ItemTest::SetUp();
    xb::declare_public("G_TIPINV", Value::str("P"), true);
    xb::declare_public("G_FECHA", Value::str("31-01-2026"), true);
    xb::declare_public("XFNUMCOM", Value::str(""), true);
    open_items();
    dbf::workareas().close_all();
  }

  // The sample company as the program folder ships it, for the next case.
  void fresh_company() {
    dbf::workareas().close_all();
    fs::remove_all(folder.file("PRUEBA"));
    fs::copy(std::string(ZQ_BINARY_DIR) + "/program/PRUEBA", folder.file("PRUEBA"), fs::copy_options::recursive);
    xb::declare_public("G_TIPINV", Value::str("P"), true);
    open_items();
    dbf::workareas().close_all();
  }

  // Every live record of a table of the company.
  void each(const std::string& file, const std::function<void(dbf::WorkArea&)>& fn) {
    if (!fs::exists(folder.file("PRUEBA/" + file))) return;
    dbf::WorkAreas& W = dbf::workareas();
    const int previous = W.selected();
    W.select(0);
    dbf::WorkArea& w = W.open(folder.file("PRUEBA/" + file), "LEERARC", {true});
    for (uint32_t r = 1; r <= w.record_count(); ++r) {
      w.go_to(r);
      if (!w.deleted()) fn(w);
    }
    W.close(w.number());
    W.select(previous);
  }

  void add_pending(const std::vector<Line>& lines) {
    dbf::WorkAreas& W = dbf::workareas();
    W.select(0);
    dbf::WorkArea& w = W.open(folder.file("PRUEBA/ZQPDTINV.DBF"), "PONERARC", {true});
    for (const Line& l : lines) {
      ASSERT_TRUE(w.append_blank());
      auto put = [&](const char* f, Value v) { w.put(w.field_index(f), v); };
      put("TIPO", Value::str(l.kind));
      put("NUMERO", Value::str(l.number));
      put("NO_PARTE", Value::str(l.item));
      put("BODEGA", Value::str(l.warehouse));
      put("CANTIDAD", Value::num(l.quantity, -1, 2));
      put("COSTO_TOT", Value::num(l.cost, -1, 2));
      put("PRECI_TOT", Value::num(l.price, -1, 2));
      put("FECHA_TRA", Value::date(xb::ymd_to_day(2026, 1, 15)));
      put("PROV_CLI", Value::str("00000"));
      put("FECHA", Value::str("20260115"));
      put("HORA", Value::str("10:00:00"));
      put("TRNSF", Value::logical(l.transfer));
      put("LCONTB", Value::logical(l.accounted));
      w.flush_record();
    }
    w.commit();
    W.close(w.number());
  }

  inventory::ArchiveRun archive() {
    return inventory::archive_pending({}, {"2.2.05.05", "6.1.35.05", "6.1.35.10"});
  }

  // Seeded documents of entries, exits and adjustments over the sample's
  // items and warehouses.
  static std::vector<Line> random_documents(unsigned seed, int documents) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* items[] = {"A001", "A002", "K001"};
    const char* kinds[] = {"EN", "EN", "SA", "SA", "AJ", "TR"};
    std::vector<Line> lines;
    for (int d = 1; d <= documents; ++d) {
      const std::string kind = kinds[pick(6)];
      char number[16];
      std::snprintf(number, sizeof number, "%08d", d);
      if (kind == "TR") {
        // A transfer: its exit lines, then an entry line per exit line,
        // stored at no cost as a transfer of unarchived stock is.
        const size_t first = lines.size();
        const bool accounted = pick(2) != 0;
        for (int n = 1 + pick(3); n > 0; --n) {
          const bool from_01 = pick(2) != 0;
          Line l{"SA", number, items[pick(3)], from_01 ? "01" : "02"};
          l.quantity = (1 + pick(500)) / 100.0;
          l.cost = pick(100000) / 100.0;
          l.transfer = true;
          l.accounted = accounted;
          lines.push_back(l);
        }
        for (size_t k = first, exits = lines.size(); k < exits; ++k) {
          Line e = lines[k];
          e.kind = "EN";
          e.warehouse = e.warehouse == "01" ? "02" : "01";
          e.cost = 0;
          lines.push_back(e);
        }
        continue;
      }
      for (int n = 1 + pick(3); n > 0; --n) {
        Line l{kind, number, items[pick(3)], pick(2) ? "01" : "02"};
        l.quantity = (1 + pick(2000)) / 100.0;
        if (kind == "EN") l.cost = (1 + pick(500000)) / 100.0;
        if (kind == "SA") {
          l.cost = (pick(300000)) / 100.0;
          l.price = (pick(400000)) / 100.0;
        }
        if (kind == "AJ") {
          l.quantity = (pick(1001) - 500) / 100.0;
          if (pick(4) == 0) l.quantity = 0;
          l.cost = l.quantity == 0 ? (pick(20001) - 10000) / 100.0 : 0;
        }
        lines.push_back(l);
      }
    }
    return lines;
  }

  // The independent checks over what the archive left, for `lines` all
  // archived (the three items the sequences move start with empty balances
  // and stock; the sample's other items are not looked at).
  void expect_archived_whole(const std::vector<Line>& lines) {
    std::map<std::string, Model> model;
    std::map<std::string, int64_t> stock;  // item + warehouse
    std::vector<Model::Applied> applied(lines.size());
    // Each line as the movement file must hold it, in the order archived,
    // with the cost the replay gives it.
    std::vector<std::string> expected_moves;
    size_t shortages = 0;
    for (size_t i : archive_order(lines)) {
      const Line& l = lines[i];
      const int exit = exit_of(lines, i);
      applied[i] = model[l.item].apply(l, exit < 0 ? std::nullopt : std::optional(applied[exit]));
      const int64_t q = milli(l.quantity);
      stock[l.item + "/" + l.warehouse] += l.kind == "SA" ? -q : q;
      expected_moves.push_back(l.kind + l.number + " " + l.item + " " + l.warehouse + " " + std::to_string(q) + " " +
                               std::to_string(applied[i].cost));
      shortages += l.kind == "SA" && applied[i].cost == -100;
    }
    // The movement file holds each line once, in that order and at that
    // cost: an exit is marked short (-1) exactly where the stock, in kind
    // and number order, was too little.
    std::vector<std::string> moves;
    std::map<std::string, int64_t> moved_stock;
    size_t marked = 0;
    each("ZQTRAINV.01", [&](dbf::WorkArea& w) {
      const int64_t q = milli(number(w, "CANTIDAD"));
      moved_stock[text(w, "NO_PARTE") + "/" + text(w, "BODEGA")] += text(w, "TIPO") == "SA" ? -q : q;
      moves.push_back(text(w, "TIPO") + text(w, "NUMERO") + " " + text(w, "NO_PARTE") + " " + text(w, "BODEGA") + " " +
                      std::to_string(q) + " " + std::to_string(cents(number(w, "COSTO_TOT"))));
      marked += text(w, "TIPO") == "SA" && cents(number(w, "COSTO_TOT")) == -100;
    });
    EXPECT_EQ(moves, expected_moves);
    EXPECT_EQ(marked, shortages);
    EXPECT_EQ(moved_stock, stock);
    size_t pending = 0;
    each("ZQPDTINV.DBF", [&](dbf::WorkArea&) { ++pending; });
    EXPECT_EQ(pending, 0u);
    // The stock per warehouse equals the movements and adds up to the
    // balance's stock.
    const char* items[] = {"A001", "A002", "K001"};
    const auto moved_item = [&](const std::string& code) { return std::find(std::begin(items), std::end(items), code) != std::end(items); };
    std::map<std::string, int64_t> cells;
    each("ZQDAABOD.01", [&](dbf::WorkArea& w) {
      if (!moved_item(text(w, "NO_PARTE"))) return;
      for (const char* bod : {"01", "02"}) {
        const int64_t v = milli(number(w, (std::string("BOD") + bod).c_str()));
        if (v != 0) cells[text(w, "NO_PARTE") + "/" + bod] = v;
      }
    });
    std::map<std::string, int64_t> nonzero;
    for (const auto& [k, v] : stock)
      if (v != 0) nonzero[k] = v;
    EXPECT_EQ(cells, nonzero);
    uint32_t r = 0;
    each("ZQDAAINV.01", [&](dbf::WorkArea& w) {
      if (r >= std::size(items)) return;
      const std::string item = items[r++];
      const Model& m = model[item];
      SCOPED_TRACE(item);
      EXPECT_EQ(milli(number(w, "ENTRA_ACT")), m.in);
      EXPECT_EQ(milli(number(w, "SALID_ACT")), m.out);
      EXPECT_EQ(cents(number(w, "COSTO_ACT")), m.value);
      EXPECT_EQ(cents(number(w, "ULT_COPAC")), m.average);
      EXPECT_EQ(cents(number(w, "ULT_COSTO")), m.last);
      EXPECT_EQ(milli(number(w, "ENTRA_ACT")) - milli(number(w, "SALID_ACT")),
                nonzero[item + "/01"] + nonzero[item + "/02"]);
    });
  }

  // Each voucher in the pending journal sums to 0 to the cent, and its
  // item-account lines carry the lines' costs by kind.
  void expect_vouchers_balance(const std::vector<Line>& lines, size_t expected_vouchers) {
    std::map<std::string, accounting::Cents> sums, items;
    each("ZQPDTCON.DBF", [&](dbf::WorkArea& w) {
      const std::string key = text(w, "TIPO_COMP") + text(w, "COMPROBA");
      const accounting::Cents c = cents(number(w, "MONTO"));
      sums[key] += c;
      if (text(w, "CODIGO") == "1.4.35.05") items[key] += c;
      EXPECT_EQ(text(w, "DETALLE"), "INTEGRACION INVENTARIO AL31-01-2026");
      EXPECT_EQ(text(w, "DPTO"), "CON");
    });
    EXPECT_EQ(sums.size(), expected_vouchers);
    for (const auto& [key, sum] : sums) EXPECT_EQ(sum, 0) << key;
    std::map<std::string, accounting::Cents> costs;
    for (size_t i = 0; i < lines.size(); ++i) {
      const Line& l = lines[i];
      if (l.transfer && !l.accounted) continue;
      const int exit = exit_of(lines, i);
      const double cost = exit < 0 ? l.cost : lines[exit].cost;
      const accounting::Cents c = l.kind == "SA" ? -cents(cost) : cents(cost);
      if (c != 0) costs[l.kind + l.number] += c;
    }
    for (auto it = costs.begin(); it != costs.end();)
      it = it->second == 0 ? costs.erase(it) : std::next(it);
    EXPECT_EQ(items, costs);
  }
};

TEST_F(ArchiveTest, SeededSequencesKeepStockBalancesAndVoucherInStep) {
  for (unsigned seed : {11u, 2026u, 77u}) {
    SCOPED_TRACE(seed);
    fresh_company();
    xb::declare_public("G_TIPINV", Value::str("p"), true);
    const auto lines = random_documents(seed, 40);
    add_pending(lines);
    ToldFailures told;
    const auto run = archive();
    EXPECT_FALSE(run.left) << told.all();
    EXPECT_TRUE(told.texts.empty()) << told.all();
    expect_archived_whole(lines);
    size_t vouchers = 0;
    std::map<std::string, accounting::Cents> per_document;
    for (size_t i = 0; i < lines.size(); ++i) {
      const Line& l = lines[i];
      if (l.transfer && !l.accounted) continue;
      const int exit = exit_of(lines, i);
      const double cost = exit < 0 ? l.cost : lines[exit].cost;
      per_document[l.kind + l.number] += l.kind == "SA" ? -cents(cost) : cents(cost);
    }
    for (const auto& [k, c] : per_document) vouchers += c != 0;
    expect_vouchers_balance(lines, vouchers);
    EXPECT_EQ(run.vouchers.size(), vouchers);
  }
}

// The four cases of the cost rule, each from a balance of 5 units worth
// 400 (average 80) or as given, through the tables.
TEST_F(ArchiveTest, TheCostRuleOnTheBalanceRecord) {
  struct Case {
    const char* what;
    Line line;
    double in, out, value;                   // the balance before
    double e_in, e_out, e_value, e_avg, e_last, e_line_cost;
  } cases[] = {
      {"entry of 10 at 100 onto 5 worth 400", {"EN", "00000001", "A001", "01", 10, 1000}, 5, 0, 400, 15, 0, 1400, 93.33, 100, 1000},
      {"exit of 20 with 15 on hand", {"SA", "00000002", "A001", "01", 20, 1500}, 15, 0, 1400, 15, 20, -15, -1, 0, -1},
      {"adjustment of -2", {"AJ", "00000003", "A001", "01", -2, 0}, 5, 0, 400, 5, 2, 400, 133.33, 0, 0},
      {"adjustment of 0 worth -300", {"AJ", "00000004", "A001", "01", 0, -300}, 5, 0, 400, 5, 0, 100, 20, 0, -300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_company();
    put_number("PRUEBA/ZQDAAINV.01", 1, "ENTRA_ACT", c.in);
    put_number("PRUEBA/ZQDAAINV.01", 1, "SALID_ACT", c.out);
    put_number("PRUEBA/ZQDAAINV.01", 1, "COSTO_ACT", c.value);
    put_number("PRUEBA/ZQDAAINV.01", 1, "ULT_COPAC", c.value / (c.in - c.out));
    add_pending({c.line});
    EXPECT_FALSE(archive().left);
    each("ZQDAAINV.01", [&](dbf::WorkArea& w) {
      if (w.recno() != 1) return;
      EXPECT_DOUBLE_EQ(number(w, "ENTRA_ACT"), c.e_in);
      EXPECT_DOUBLE_EQ(number(w, "SALID_ACT"), c.e_out);
      EXPECT_DOUBLE_EQ(number(w, "COSTO_ACT"), c.e_value);
      EXPECT_DOUBLE_EQ(number(w, "ULT_COPAC"), c.e_avg);
      EXPECT_DOUBLE_EQ(number(w, "ULT_COSTO"), c.e_last);
      if (c.line.kind == "SA") {
        EXPECT_DOUBLE_EQ(number(w, "VENTA_ACT"), -1);
      }
    });
    each("ZQTRAINV.01", [&](dbf::WorkArea& w) { EXPECT_DOUBLE_EQ(number(w, "COSTO_TOT"), c.e_line_cost); });
  }
}

// A transfer moves stock between warehouses and never changes the item's
// value: archived in kind and number order (entries first, then exits by
// number, whatever order they were chosen in), its entry side still comes
// in at what its exit side left at,
// whether the stock it moves was archived before, comes in the same run, or
// was mostly taken by an exit archived before it (the transfer's exit then
// marked short).
TEST_F(ArchiveTest, ATransferLeavesTheItemsValueAndAverageAsTheyWere) {
  const std::vector<Line> lines = {
      {"EN", "00000001", "A001", "01", 10, 1000},
      {"SA", "00000003", "A001", "01", 4, 0, 0, true, false},
      {"EN", "00000003", "A001", "02", 4, 0, 0, true, false},
      {"SA", "00000002", "A001", "01", 8, 0},
  };
  const inventory::CounterAccounts accounts{"2.2.05.05", "6.1.35.05", "6.1.35.10"};
  struct Case {
    const char* what;
    std::vector<std::string> first, then;  // documents archived in two runs
    double out, value, average;
    std::vector<std::string> moved;  // kind, number, warehouse, cost in cents
  } cases[] = {
      {"stock archived before", {"EN00000001"}, {"EN00000003", "SA00000003"}, 4, 1000, 100,
       {"EN00000001 01 100000", "SA00000003 01 40000", "EN00000003 02 40000"}},
      {"stock archived in the same run", {}, {"EN00000001", "EN00000003", "SA00000003"}, 4, 1000, 100,
       {"EN00000001 01 100000", "SA00000003 01 40000", "EN00000003 02 40000"}},
      {"only the entry side picked", {"EN00000001"}, {"EN00000003"}, 4, 1000, 100,
       {"EN00000001 01 100000", "SA00000003 01 40000", "EN00000003 02 40000"}},
      {"an exit archived first leaves too little", {}, {"EN00000001", "EN00000003", "SA00000002", "SA00000003"}, 12,
       200, 100, {"EN00000001 01 100000", "SA00000002 01 80000", "SA00000003 01 -100", "EN00000003 02 -100"}},
      // The transfer chosen first still waits for the entry it moves, and
      // the exit numbered before it still comes first.
      {"chosen in another order, archived by kind and number", {}, {"SA00000003", "SA00000002", "EN00000001"}, 12,
       200, 100, {"EN00000001 01 100000", "SA00000002 01 80000", "SA00000003 01 -100", "EN00000003 02 -100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_company();
    add_pending(lines);
    if (!c.first.empty()) {
      ASSERT_FALSE(inventory::archive_pending(c.first, accounts).left);
    }
    ToldFailures told;
    EXPECT_FALSE(inventory::archive_pending(c.then, accounts).left) << told.all();
    EXPECT_TRUE(told.texts.empty()) << told.all();
    each("ZQDAAINV.01", [&](dbf::WorkArea& w) {
      if (w.recno() != 1) return;
      EXPECT_DOUBLE_EQ(number(w, "ENTRA_ACT"), 14);
      EXPECT_DOUBLE_EQ(number(w, "SALID_ACT"), c.out);
      EXPECT_DOUBLE_EQ(number(w, "COSTO_ACT"), c.value);
      EXPECT_DOUBLE_EQ(number(w, "ULT_COPAC"), c.average);
      EXPECT_DOUBLE_EQ(number(w, "ULT_COSTO"), 100);
    });
    std::vector<std::string> moved;
    each("ZQTRAINV.01", [&](dbf::WorkArea& w) {
      moved.push_back(text(w, "TIPO") + text(w, "NUMERO") + " " + text(w, "BODEGA") + " " +
                      std::to_string(cents(number(w, "COSTO_TOT"))));
    });
    EXPECT_EQ(moved, c.moved);
  }
}

// Lines that cannot archive stay pending while the rest of their document
// and the other documents archive; which documents get a voucher.
TEST_F(ArchiveTest, WhatStaysPendingAndWhichDocumentsGetAVoucher) {
  xb::declare_public("G_TIPINV", Value::str("p"), true);
  const std::vector<Line> lines = {
      {"EN", "00000001", "A001", "01", 10, 1000},
      {"EN", "00000001", "Z999", "01", 4, 40},  // not in the master
      {"EN", "00000001", "A002", "03", 2, 20},  // a warehouse without a column
      {"EN", "00000001", "A002", "02", 3, 300},
      {"SA", "00000002", "A001", "01", 4, 400, 0, true, false},  // a transfer without accounting
      {"EN", "00000002", "A001", "02", 4, 400, 0, true, false},
  };
  add_pending(lines);
  ToldFailures told;
  const auto run = archive();
  EXPECT_TRUE(run.left);
  EXPECT_EQ(run.vouchers, std::vector<std::string>{"EN00000001"});
  std::vector<std::string> pending;
  each("ZQPDTINV.DBF", [&](dbf::WorkArea& w) { pending.push_back(text(w, "NO_PARTE") + "/" + text(w, "BODEGA")); });
  EXPECT_EQ(pending, (std::vector<std::string>{"Z999/01", "A002/03"}));
  std::vector<std::string> journal;
  each("ZQPDTCON.DBF", [&](dbf::WorkArea& w) {
    journal.push_back(text(w, "CODIGO") + " " + text(w, "TIPO_COMP") + text(w, "COMPROBA") + " " +
                      accounting::cents_text(cents(number(w, "MONTO"))));
  });
  EXPECT_EQ(journal, (std::vector<std::string>{"1.4.35.05 EN00000001 1,300.00", "2.2.05.05 EN00000001 -1,300.00"}));

  // Outside kind "p" the same documents write no voucher.
  fresh_company();
  add_pending(lines);
  EXPECT_TRUE(archive().vouchers.empty());
  size_t journal_lines = 0;
  each("ZQPDTCON.DBF", [&](dbf::WorkArea&) { ++journal_lines; });
  EXPECT_EQ(journal_lines, 0u);
}

// The production's documents: an adjustment's exit records its consumption
// rows; the final production's exits are moved between its two
// counter-accounts; a document brought in by the year-end import (its
// stamp "CIERRE") archives without a voucher.
TEST_F(ArchiveTest, ProductionAndYearEndDocuments) {
  xb::declare_public("G_TIPINV", Value::str("p"), true);
  xb::declare_public("LESAJUSPRD", Value::logical(true), true);
  xb::declare_public("NSALDOOP", Value::num(8), true);
  xb::declare_public("NCANORIGOP", Value::num(50), true);
  add_pending({{"EN", "00000001", "A001", "01", 10, 1000}, {"SA", "00000007", "A001", "01", 2, 200}});
  put_text("PRUEBA/ZQPDTINV.DBF", 2, "ORDEN_PROD", "OP000003");
  put_text("PRUEBA/ZQPDTINV.DBF", 2, "ART_AJUST", "K001");
  xb::declare_public("LESPRODFIN", Value::logical(true), true);
  xb::declare_public("_NUM", Value::str("00000007"), true);
  xb::declare_public("_FEC", Value::date(xb::ymd_to_day(2026, 1, 20)), true);
  xb::declare_public("CODEN", Value::str("1.4.35.10"), true);
  xb::declare_public("CODSA", Value::str("6.1.35.05"), true);
  ToldFailures told;
  EXPECT_FALSE(archive().left) << told.all();
  xb::declare_public("LESAJUSPRD", Value::logical(false), true);
  xb::declare_public("LESPRODFIN", Value::logical(false), true);
  std::vector<std::string> consumption, adjustment, journal;
  each("ZQCOMINV.DBF", [&](dbf::WorkArea& w) {
    if (text(w, "AJ_OP") == "OP000003")
      consumption.push_back(text(w, "NO_PARTE") + " " + text(w, "CODART") + " " +
                            std::to_string(milli(number(w, "CANTIDAD"))) + " " + std::to_string(milli(number(w, "CANT_TOT"))));
  });
  each("ZQAJPROD.DBF", [&](dbf::WorkArea& w) {
    adjustment.push_back(text(w, "NO_PARTE") + " " + text(w, "COMPROBA") + " " +
                         std::to_string(milli(number(w, "CAN_PROPR"))) + " " + std::to_string(milli(number(w, "CAN_ORIGOP"))));
  });
  each("ZQPDTCON.DBF", [&](dbf::WorkArea& w) {
    journal.push_back(text(w, "CODIGO") + " " + text(w, "TIPO_COMP") + " " + accounting::cents_text(cents(number(w, "MONTO"))));
  });
  EXPECT_EQ(consumption, std::vector<std::string>{"A001 K001 250 2000"});
  EXPECT_EQ(adjustment, std::vector<std::string>{"A001 00000007 250 50000"});
  EXPECT_EQ(journal, (std::vector<std::string>{"1.4.35.05 EN 1,000.00", "2.2.05.05 EN -1,000.00", "1.4.35.05 SA -200.00",
                                               "6.1.35.05 SA 200.00", "1.4.35.10 NC 200.00", "6.1.35.05 NC -200.00"}));

  fresh_company();
  xb::declare_public("G_TIPINV", Value::str("p"), true);
  add_pending({{"EN", "00000009", "A001", "01", 3, 30}});
  put_text("PRUEBA/ZQPDTINV.DBF", 1, "FECHA", "CIERRE");
  put_text("PRUEBA/ZQPDTINV.DBF", 1, "HORA", "CIERRE");
  const auto run = archive();
  EXPECT_FALSE(run.left);
  EXPECT_TRUE(run.vouchers.empty());
  size_t moved = 0;
  each("ZQTRAINV.01", [&](dbf::WorkArea&) { ++moved; });
  EXPECT_EQ(moved, 1u);
}

// A balance write that fails is told, never reported as done, and the next
// run finishes the document without counting a line twice.
TEST_F(ArchiveTest, AFailedBalanceWriteIsToldAndFinishedLater) {
  const auto lines = random_documents(5, 6);
  add_pending(lines);
  {
    ToldFailures told;
    int writes = 0;
    EngineFaults::instance().write_fault = [&writes](const std::string& path, uint64_t, size_t) {
      return xb::upper_text(path).find("ZQDAAINV") != std::string::npos && ++writes == 3 ? ENOSPC : 0;
    };
    const auto run = archive();
    EngineFaults::instance().write_fault = nullptr;
    EXPECT_TRUE(run.left);
    EXPECT_FALSE(told.texts.empty());
  }
  EXPECT_TRUE(fs::exists(inventory::archive_intent_path()));
  ToldFailures told;
  EXPECT_FALSE(archive().left) << told.all();
  EXPECT_FALSE(fs::exists(inventory::archive_intent_path()));
  expect_archived_whole(lines);
}

// Killed at a write, the archive is finished by the next run: every line
// archived once, the stock, balances and vouchers as a whole run leaves
// them. The first writes one by one (the record, the first line's steps),
// then every seventh, which falls in turn on each step of the later lines.
TEST_F(ArchiveTest, AnArchiveKilledAtAnyWriteIsFinishedByTheNextRun) {
  xb::declare_public("G_TIPINV", Value::str("p"), true);
  const auto lines = random_documents(9, 4);
  add_pending(lines);
  const fs::path company = folder.file("PRUEBA"), snapshot = folder.file("PRUEBA.snap");
  fs::copy(company, snapshot, fs::copy_options::recursive);
  for (int kill_at = 1; kill_at < 5000; kill_at += kill_at < 40 ? 1 : 7) {
    SCOPED_TRACE(kill_at);
    dbf::workareas().close_all();
    fs::remove_all(company);
    fs::copy(snapshot, company, fs::copy_options::recursive);
    const pid_t pid = ::fork();
    if (pid == 0) {
      int writes = 0;
      EngineFaults::instance().write_fault = [&writes, kill_at](const std::string&, uint64_t, size_t) {
        if (++writes == kill_at) ::kill(::getpid(), SIGKILL);
        return 0;
      };
      archive();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ToldFailures told;
    EXPECT_FALSE(archive().left) << told.all();
    EXPECT_TRUE(told.texts.empty()) << told.all();
    expect_archived_whole(lines);
    size_t vouchers = 0;
    std::map<std::string, accounting::Cents> per_document;
    for (const Line& l : lines) per_document[l.kind + l.number] += l.kind == "SA" ? -cents(l.cost) : cents(l.cost);
    for (const auto& [k, c] : per_document) vouchers += c != 0;
    expect_vouchers_balance(lines, vouchers);
    if (HasFailure() || !WIFSIGNALED(status)) break;  // the run went through whole: every write was reached
  }
}

// A full disk at any write: the run tells the failure and the next run
// finishes the archive, every line once, the books as a whole run leaves
// them. The first writes one by one, then every seventh.
TEST_F(ArchiveTest, AFullDiskAtAnyWriteIsToldAndFinishedByTheNextRun) {
  xb::declare_public("G_TIPINV", Value::str("p"), true);
  const auto lines = random_documents(9, 4);
  add_pending(lines);
  const fs::path company = folder.file("PRUEBA"), snapshot = folder.file("PRUEBA.snap");
  fs::copy(company, snapshot, fs::copy_options::recursive);
  for (int fail_at = 1; fail_at < 5000; fail_at += fail_at < 40 ? 1 : 7) {
    SCOPED_TRACE(fail_at);
    dbf::workareas().close_all();
    fs::remove_all(company);
    fs::copy(snapshot, company, fs::copy_options::recursive);
    int writes = 0;
    {
      ToldFailures told;
      EngineFaults::instance().write_fault = [&writes, fail_at](const std::string&, uint64_t, size_t) {
        return ++writes == fail_at ? ENOSPC : 0;
      };
      // The program's error handler tells what the engine raised; here it
      // only has to end the run.
      try {
        archive();
      } catch (const std::exception&) {
      }
      EngineFaults::instance().write_fault = nullptr;
    }
    dbf::workareas().close_all();
    ToldFailures told;
    archive();
    EXPECT_FALSE(fs::exists(inventory::archive_intent_path())) << told.all();
    expect_archived_whole(lines);
    size_t vouchers = 0;
    std::map<std::string, accounting::Cents> per_document;
    for (const Line& l : lines) per_document[l.kind + l.number] += l.kind == "SA" ? -cents(l.cost) : cents(l.cost);
    for (const auto& [k, c] : per_document) vouchers += c != 0;
    expect_vouchers_balance(lines, vouchers);
    if (HasFailure() || writes < fail_at) break;  // the run went through whole: every write was reached
  }
}

// Items added one after the other keep every row of the stock table keyed
// (an add once appended its row past the bag): the archive's stock script
// finds each new item's row by its code and adds to it, and no item gets a
// second row.
TEST_F(ArchiveTest, AddedItemsArchiveIntoTheirOneKeyedStockRow) {
  fresh_company();
  open_items();
  for (const char* code : {"X101", "X102", "X103"}) {
    new_item_image(code, "ARTICULO NUEVO");
    ASSERT_TRUE(inventory::add_item(code)) << (messages.empty() ? "" : messages.back());
  }
  dbf::workareas().close_all();
  const std::string stock = folder.file("PRUEBA/ZQDAABOD.01"), bag = folder.file("PRUEBA/ZQDABOX1.01");
  EXPECT_EQ(dbf::check_table(stock, {bag}), std::vector<std::string>{});
  add_pending({{"EN", "00000001", "X103", "01", 3, 30}, {"EN", "00000001", "X103", "02", 18.67, 186.7},
               {"EN", "00000001", "X101", "02", 2, 20}});
  ToldFailures told;
  EXPECT_FALSE(archive().left) << told.all();
  std::map<std::string, std::vector<std::string>> rows;
  each("ZQDAABOD.01", [&](dbf::WorkArea& w) {
    rows[text(w, "NO_PARTE")].push_back(std::to_string(milli(number(w, "BOD01"))) + " " +
                                        std::to_string(milli(number(w, "BOD02"))));
  });
  EXPECT_EQ(rows["X101"], std::vector<std::string>{"0 2000"});
  EXPECT_EQ(rows["X102"], std::vector<std::string>{"0 0"});
  EXPECT_EQ(rows["X103"], std::vector<std::string>{"3000 18670"});
  EXPECT_EQ(dbf::check_table(stock, {bag}), std::vector<std::string>{});
}

// A voucher option that archives at once goes on with its own kind and
// number for its next voucher: the archive's working variables are its own.
TEST_F(ArchiveTest, TheArchiveLeavesTheCallersKindAndNumber) {
  fresh_company();
  add_pending({{"EN", "00000001", "A001", "01", 10, 1000}, {"SA", "00000002", "A001", "01", 4, 0}});
  xb::PrivateFrame option("ZQINV43");
  option.declare("XTIPO", Value::str("AJ"));
  option.declare("XNUMERO", Value::str("00000007"));
  EXPECT_FALSE(archive().left);
  EXPECT_EQ(xb::get_var("XTIPO").s(), "AJ");
  EXPECT_EQ(xb::get_var("XNUMERO").s(), "00000007");
}

// What a company's inventory holds after a run, to compare two runs: each
// archived line as the movement file keeps it, in order, the items' balance
// records and their stock rows.
struct Books {
  std::vector<std::string> moves, balances, stock;
  bool operator==(const Books&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Books& b) {
  return o << ::testing::PrintToString(b.moves) << "\n" << ::testing::PrintToString(b.balances) << "\n"
           << ::testing::PrintToString(b.stock);
}

// An archive killed while it takes three of the five pending documents, and
// what a user then does at the voucher option. Opening the option finishes
// the dead archive first: the three documents it named are no longer
// pending there, so none of them is changed, deleted or archived again.
class KilledArchiveThenVouchers : public ArchiveTest {
 protected:
  const std::vector<Line> lines_ = {
      {"EN", "00000001", "A001", "01", 10, 1000}, {"EN", "00000001", "A002", "02", 5, 250},
      {"SA", "00000002", "A001", "01", 4, 0},     {"AJ", "00000003", "A002", "02", -1, 0},
      {"EN", "00000004", "A001", "02", 6, 900},   {"SA", "00000005", "A002", "02", 2, 0},
  };
  const std::vector<std::string> named_ = {"EN00000001", "SA00000002", "AJ00000003"};
  const inventory::CounterAccounts accounts_{"2.2.05.05", "6.1.35.05", "6.1.35.10"};

  void SetUp() override {
    ArchiveTest::SetUp();
    runner::create_public_container("OAP1")->add("lHayInvent", Value::logical(true));
    for (const char* v : {"TRANSINV", "LESAJUSPRD", "LCONTBTRN"}) xb::declare_public(v, Value::logical(false), true);
  }

  // At the voucher option: the named documents are gone from the pending
  // file it lists once `archived`; EN 00000004 is changed to 7 units worth
  // 1050, SA 00000005 deleted, and a new entry of 3 A002 worth 180 stored.
  void voucher_work(bool archived) {
    dbf::WorkAreas& w = dbf::workareas();
    w.close_all();
    xb::declare_public("XTIPO", Value::str("EN"), true);
    ToldFailures told;
    ASSERT_TRUE(inventory::open_voucher_tables()) << told.all();
    ASSERT_TRUE(inventory::open_movement_buffer());
    dbf::WorkArea& p = *w.area(w.find_alias(inventory::kMovementPendingAlias));
    for (const std::string& key : named_)
      EXPECT_EQ(inventory::document_records(p, {key.substr(0, 2), key.substr(2), false, "", ""}).empty(), archived)
          << key;
    inventory::load_document({"EN", "00000004", false, "", ""});
    dbf::WorkArea& b = *w.area(w.find_alias(inventory::kMovementBufferAlias));
    b.go_top();
    b.put(b.field_index("CANTIDAD"), Value::num(7, 14, 2));
    b.put(b.field_index("COSTO_TOT"), Value::num(1050, 16, 2));
    b.commit();
    inventory::MovementState changed{false, {"EN", "00000004", false, "", ""}};
    ASSERT_TRUE(inventory::GRABAASIINV(changed)) << told.all();
    xb::declare_public("XTIPO", Value::str("SA"), true);
    ASSERT_TRUE(inventory::delete_pending_document({"SA", "00000005", false, "", ""})) << told.all();
    xb::declare_public("XTIPO", Value::str("EN"), true);
    ASSERT_TRUE(inventory::open_movement_buffer());
    dbf::WorkArea& fresh = *w.area(w.find_alias(inventory::kMovementBufferAlias));
    ASSERT_TRUE(fresh.append_blank(false));
    fresh.put(fresh.field_index("NO_PARTE"), Value::str("A002"));
    fresh.put(fresh.field_index("BODEGA"), Value::str("02"));
    fresh.put(fresh.field_index("CANTIDAD"), Value::num(3, 14, 2));
    fresh.put(fresh.field_index("COSTO_TOT"), Value::num(180, 16, 2));
    fresh.commit();
    inventory::MovementState added;
    ASSERT_TRUE(inventory::GRABAASIINV(added)) << told.all();
    w.close_all();
    inventory::close_movement_buffer();
    EXPECT_TRUE(told.texts.empty()) << told.all();
  }

  Books books() {
    Books b;
    each("ZQTRAINV.01", [&](dbf::WorkArea& w) {
      b.moves.push_back(text(w, "TIPO") + text(w, "NUMERO") + " " + text(w, "NO_PARTE") + " " + text(w, "BODEGA") +
                        " " + std::to_string(milli(number(w, "CANTIDAD"))) + " " +
                        std::to_string(cents(number(w, "COSTO_TOT"))));
    });
    each("ZQDAAINV.01", [&](dbf::WorkArea& w) {
      if (w.recno() > 2) return;  // A001, A002
      b.balances.push_back(std::to_string(milli(number(w, "ENTRA_ACT"))) + " " +
                           std::to_string(milli(number(w, "SALID_ACT"))) + " " +
                           std::to_string(cents(number(w, "COSTO_ACT"))) + " " +
                           std::to_string(cents(number(w, "ULT_COPAC"))));
    });
    each("ZQDAABOD.01", [&](dbf::WorkArea& w) {
      const std::string item = text(w, "NO_PARTE");
      if (item == "A001" || item == "A002")
        b.stock.push_back(item + " " + std::to_string(milli(number(w, "BOD01"))) + " " +
                          std::to_string(milli(number(w, "BOD02"))));
    });
    return b;
  }

  // The work done without any kill: `archived` the named documents first.
  Books control(bool archived) {
    fresh_company();
    add_pending(lines_);
    if (archived) {
      EXPECT_FALSE(inventory::archive_pending(named_, accounts_).left);
    }
    voucher_work(archived);
    EXPECT_FALSE(archive().left);
    return books();
  }
};

TEST_F(KilledArchiveThenVouchers, EveryLineIsArchivedOnceAndTheBooksAreAsWithoutTheKill) {
  const Books archived = control(true), untouched = control(false);
  ASSERT_NE(archived, untouched);
  fresh_company();
  add_pending(lines_);
  const fs::path company = folder.file("PRUEBA"), snapshot = folder.file("PRUEBA.snap");
  fs::copy(company, snapshot, fs::copy_options::recursive);
  for (int kill_at = 1; kill_at < 5000; kill_at += kill_at < 10 ? 1 : 23) {
    SCOPED_TRACE(kill_at);
    dbf::workareas().close_all();
    fs::remove_all(company);
    fs::copy(snapshot, company, fs::copy_options::recursive);
    const ChildEnd end = run_killed_at_write(kill_at, [&] { return !inventory::archive_pending(named_, accounts_).left; });
    // Killed before its record the archive had done nothing; once its
    // record was written, it is finished as the option opens.
    const bool left_record = fs::exists(inventory::archive_intent_path());
    size_t moved = 0;
    each("ZQTRAINV.01", [&](dbf::WorkArea&) { ++moved; });
    voucher_work(left_record || moved > 0);
    EXPECT_FALSE(fs::exists(inventory::archive_intent_path()));
    ToldFailures told;
    EXPECT_FALSE(archive().left) << told.all();
    EXPECT_EQ(books(), left_record || moved > 0 ? archived : untouched);
    if (HasFailure() || !end.killed) break;  // the run went through whole
  }
}

// A child process holding the pending file open, as another terminal does,
// until the test lets it go.
class OtherTerminal {
 public:
  OtherTerminal(const std::string& pending, bool exclusive, const std::string& sign) : sign_(sign) {
    dbf::workareas().close_all();
    pid_ = ::fork();
    if (pid_ == 0) {
      dbf::WorkAreas& w = dbf::workareas();
      w.select(0);
      w.open(pending, "OTRA", {true, !exclusive, false});
      std::FILE* f = std::fopen((sign_ + ".held").c_str(), "w");
      std::fclose(f);
      // The deadline only keeps a broken test from leaving it behind.
      for (int i = 0; i < 3000 && !fs::exists(sign_ + ".go"); ++i) ::usleep(10000);
      ::_exit(0);
    }
    for (int i = 0; i < 3000 && !fs::exists(sign_ + ".held"); ++i) ::usleep(1000);
  }
  ~OtherTerminal() {
    std::FILE* f = std::fopen((sign_ + ".go").c_str(), "w");
    std::fclose(f);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    fs::remove(sign_ + ".held");
    fs::remove(sign_ + ".go");
  }

 private:
  std::string sign_;
  pid_t pid_ = 0;
};

// While another terminal archives (it holds the pending file alone, its
// record beside it) the voucher options are refused with a plain message,
// nothing told to the error handler; while a dead archive's record waits
// for a terminal that has the file open, they say so; once the file is
// free, the archive is finished and the option opens.
TEST_F(KilledArchiveThenVouchers, TheVoucherOptionsWaitForAnArchiveAtAnotherTerminal) {
  fresh_company();
  add_pending(lines_);
  // Killed at its first write once its record is there.
  bool recorded = false;
  const auto after_the_record = [&recorded](const std::string& path) {
    const bool record = xb::upper_text(path).find(".ARC") != std::string::npos;
    const bool counts = recorded && !record;
    recorded = recorded || record;
    return counts;
  };
  ASSERT_TRUE(run_killed_at_write(1, [&] { return !inventory::archive_pending(named_, accounts_).left; }, {},
                                  after_the_record)
                  .killed);
  ASSERT_TRUE(fs::exists(inventory::archive_intent_path()));
  const std::string pending = folder.file("PRUEBA/ZQPDTINV.DBF"), sign = folder.file("otra");
  const struct {
    bool exclusive;
    const char* told;
  } cases[] = {{true, "Otra terminal está archivando los movimientos de inventario"},
               {false, "quedó interrumpido y se terminará en cuanto ninguna otra terminal"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    messages.clear();
    OtherTerminal other(pending, c.exclusive, sign);
    ToldFailures told;
    EXPECT_FALSE(inventory::open_voucher_tables());
    EXPECT_TRUE(told.texts.empty()) << told.all();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(c.told), std::string::npos) << messages[0];
    EXPECT_TRUE(fs::exists(inventory::archive_intent_path()));
    dbf::workareas().close_all();
  }
  messages.clear();
  ToldFailures told;
  EXPECT_TRUE(inventory::open_voucher_tables()) << told.all();
  EXPECT_FALSE(fs::exists(inventory::archive_intent_path()));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("se terminó: sus documentos ya no están pendientes"), std::string::npos) << messages[0];
  dbf::workareas().close_all();
}

// GENPNCNTI by name, as the production calls it with its own tables open
// (the stock per warehouse not among them): the document at the pending
// file's current record is archived and the file left after it.
TEST_F(ArchiveTest, GenpncntiByNameArchivesTheCurrentDocument) {
  add_pending({{"EN", "00000001", "A001", "01", 10, 1000}, {"EN", "00000002", "A002", "02", 5, 50}});
  ASSERT_TRUE(common::ZQABRE());
  dbf::WorkAreas& W = dbf::workareas();
  W.select(0);
  runner::DbUseArgs a;
  a.file = inventory::pending_path();
  a.alias = "PENDIENTE";
  a.bags = Value::array({Value::str(folder.file("PRUEBA/ZQPDINX1.CDX"))});
  a.keys = Value::array({Value::str("TIPO+NUMERO")});
  a.shared = false;
  ASSERT_TRUE(runner::DBUSE(a));
  W.current()->set_order(1);
  W.current()->go_top();
  ASSERT_TRUE(inventory::open_item_balances());
  ASSERT_TRUE(inventory::open_item_master());
  ASSERT_TRUE(inventory::open_table(inventory::movements_path("01"), "TRAINV", {}, {}));
  W.select(W.find_alias("PENDIENTE"));
  ToldFailures told;
  EXPECT_TRUE(xb::call_function("GENPNCNTI").l()) << told.all();
  EXPECT_EQ(common::field_value(*W.current(), "NUMERO").s(), "00000002");
  EXPECT_EQ(W.find_alias("DAABOD"), 0);
  W.close_all();
  std::vector<std::string> moved, pending;
  each("ZQTRAINV.01", [&](dbf::WorkArea& w) { moved.push_back(text(w, "NO_PARTE")); });
  each("ZQPDTINV.DBF", [&](dbf::WorkArea& w) { pending.push_back(text(w, "NO_PARTE")); });
  EXPECT_EQ(moved, std::vector<std::string>{"A001"});
  EXPECT_EQ(pending, std::vector<std::string>{"A002"});
  each("ZQDAABOD.01", [&](dbf::WorkArea& w) {
    if (text(w, "NO_PARTE") == "A001") {
      EXPECT_DOUBLE_EQ(number(w, "BOD01"), 10);
    }
  });
}

// The counter-account dialog offers the accounts last used, refuses a group
// account, and the archive option keeps what was accepted; a cancel keeps
// nothing.
TEST_F(ArchiveTest, TheCounterAccountsAreAskedCheckedAndKept) {
  const inventory::CounterAccounts offered = inventory::saved_counter_accounts();
  EXPECT_EQ(xb::rtrim_text(offered.entries), "2.2.05.05");
  kit::ScriptedUser user;
  user.on("DLG_CTAS_INV")
      .see("Contrapartida de Salida:")
      .set(13, "6.1.")
      .press("&Continuar")
      .set(13, "6.1.35.10")
      .press("&Continuar");
  const auto accepted = inventory::ask_counter_accounts(offered);
  EXPECT_TRUE(user.done()) << user.report();
  ASSERT_TRUE(accepted);
  EXPECT_EQ(xb::rtrim_text(accepted->exits), "6.1.35.10");
  ASSERT_TRUE(inventory::save_counter_accounts(*accepted));
  EXPECT_EQ(xb::rtrim_text(inventory::saved_counter_accounts().exits), "6.1.35.10");

  user.on("DLG_CTAS_INV").set(11, "1.4.35.05").press("Ca&ncelar");
  EXPECT_FALSE(inventory::ask_counter_accounts(offered));
  EXPECT_TRUE(user.done()) << user.report();
}

// The warehouse maintenance gives every period's stock table a column per
// warehouse, keeping what the table held, and a row to every item.
TEST_F(ArchiveTest, SquaringAddsWarehouseColumnsAndItemRows) {
  {
    dbf::WorkAreas& W = dbf::workareas();
    W.select(0);
    dbf::WorkArea& b = W.open(folder.file("PRUEBA/ZQBOD.DBF"), "BODARC", {true});
    ASSERT_TRUE(b.append_blank());
    b.put(b.field_index("CODBOD"), Value::str("03"));
    b.commit();
    W.close(b.number());
    W.select(0);
    dbf::WorkArea& s = W.open(folder.file("PRUEBA/ZQDAABOD.01"), "BODARC", {true});
    s.go_to(1);
    ASSERT_TRUE(s.lock_record(1));
    s.put(s.field_index("BOD02"), Value::num(7, -1, 2));
    s.go_to(3);
    ASSERT_TRUE(s.lock_record(3));
    s.delete_record();
    s.commit();
    W.close(s.number());
  }
  ToldFailures told;
  ASSERT_TRUE(inventory::CUADRABOD()) << told.all();
  for (const char* period : {"00", "01"}) {
    SCOPED_TRACE(period);
    std::vector<std::string> rows;
    each(std::string("ZQDAABOD.") + period, [&](dbf::WorkArea& w) {
      ASSERT_GE(w.field_index("BOD03"), 0);
      rows.push_back(text(w, "NO_PARTE") + " " + std::to_string(milli(number(w, "BOD02"))));
    });
    if (std::string(period) == "01")
      EXPECT_EQ(rows, (std::vector<std::string>{"A001 7000", "A002 0", "D001 0", "M001 0", "S001 0", "F001 0", "K001 0"}));
    else
      EXPECT_EQ(rows.size(), 7u) << "a row per sample item";
  }
}

}  // namespace
