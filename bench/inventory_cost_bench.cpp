// The inventory's cost rule and pending stock at the sizes a busy company
// reaches: 20,000 movement lines over 5,000 items through the cost engine
// (the work an archive of that size does per line, without its tables),
// and EXISTEN, one item's count per warehouse and PONESTOCK (warehouses,
// stock columns, pending lines, cost and quantity to buy) over 50,000
// pending lines (the stock a voucher dialog shows; the aim is under 50 ms a
// call).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "inventory/cost_engine.h"
#include "inventory/stock_pending.h"
#include "inventory/warehouse_stock.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

// kItems ties the data together: it bounds the item drawn for each cost line, and pending line n
// belongs to "ITEM" + (n % kItems), so each of the 5,000 items gets exactly 10 of the 50,000
// pending lines.
constexpr int kItems = 5000;
constexpr int kCostLines = 20000;
constexpr int kPendingLines = 50000;

// Seed 45 makes the same 20,000 lines on every run. A roll of 0-4 gives EN (half the lines), 5-8
// gives SA (40%), and 9 gives AJ. Quantities run from 0.01 to 50.00 and costs from 0.00 to
// 20,000.00, because the integer draw is divided by 100.
std::vector<inventory::CostLine> movement_lines() {
  std::mt19937 rng(45);
  std::uniform_int_distribution<int> item(0, kItems - 1), roll(0, 9), qty(1, 5000), cost(0, 2'000'000);
  std::vector<inventory::CostLine> lines(kCostLines);
  for (auto& l : lines) {
    const int r = roll(rng);
    l.kind = r < 5 ? "EN" : r < 9 ? "SA" : "AJ";
    l.quantity = qty(rng) / 100.0;
    l.cost = cost(rng) / 100.0;
    l.price = l.cost * 1.3;
  }
  return lines;
}

// Each line's item comes from a separate generator seeded 7 and is drawn before the timed loop, so
// only the cost engine is measured.
void BM_CostEngineArchive(benchmark::State& state) {
  const std::vector<inventory::CostLine> lines = movement_lines();
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> item(0, kItems - 1);
  std::vector<int> item_of(lines.size());
  for (int& i : item_of) i = item(rng);
  for (auto _ : state) {
    // The balances are rebuilt default-constructed in every iteration, so each pass applies the
    // same lines from the same starting state.
    std::vector<inventory::ItemBalance> balances(kItems);
    for (size_t n = 0; n < lines.size(); ++n)
      benchmark::DoNotOptimize(
          inventory::apply_cost_line(inventory::CostWriter::Archive, balances[static_cast<size_t>(item_of[n])], lines[n]));
    // ClobberMemory keeps the writes into the balances from being treated as dead.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCostLines);
}
BENCHMARK(BM_CostEngineArchive)->Unit(benchmark::kMillisecond);

// A scratch folder with 50,000 pending inventory lines over 5,000 items and
// four warehouses, opened as PENDIENTE; the commercial pending table is
// absent, as in a company without sales.
class PendingTables {
 public:
  PendingTables() {
    char tmpl[] = "/tmp/zqinvbench-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    xb::init_runtime();
    dbf::init_engine();
    inventory::register_stock_routines();
    const std::string file = dir_ + "/zqpdtinv.dbf";
    dbf::Table::create(file, {{"NO_PARTE", 'C', 15, 0, 0},
                              {"TIPO", 'C', 2, 0, 0},
                              {"NUMERO", 'C', 8, 0, 0},
                              {"CANTIDAD", 'N', 12, 2, 0},
                              {"BODEGA", 'C', 2, 0, 0},
                              {"BULTOS", 'N', 5, 0, 0},
                              {"COSTO_TOT", 'N', 16, 2, 0},
                              {"FECHA", 'C', 8, 0, 0},
                              {"HORA", 'C', 8, 0, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = false;
    // The pending table is opened exclusive in a new area, and it stays open for the whole
    // process.
    dbf::WorkArea& a = dbf::workareas().open(file, "PENDIENTE", opt);
    const char* kinds[] = {"EN", "SA", "AJ", "SA"};
    for (int n = 0; n < kPendingLines; ++n) {
      if (!a.append_blank()) std::abort();
      a.put(0, Value::str("ITEM" + std::to_string(n % kItems)));
      a.put(1, Value::str(kinds[n % 4]));
      a.put(2, Value::str(std::to_string(10000000 + n / 8)));
      a.put(3, Value::num((n % 97) + 0.25, 12, 2));
      // Warehouse "0" + n % 4 gives "00" to "03", which match the four CODBOD codes and the
      // BOD00-BOD03 stock columns.
      a.put(4, Value::str("0" + std::to_string(n % 4)));
    }
    a.commit();
    xb::declare_public("G_APL", Value::str("INV"), true);
    // ZQPDTGIN names a path where no table is created, so the commercial pending table stays
    // absent.
    xb::declare_public("ZQPDTGIN", Value::str(dir_ + "/zqpdtgin"), true);
    xb::declare_public("XTIPO", Value::str("SA"), true);
    xb::declare_public("XNUMERO", Value::str("10000003"), true);
    // area_ must be set before open_item_tables, which reselects this area through area_->number()
    // once the other tables are open.
    area_ = &a;
    open_item_tables();
  }
  ~PendingTables() {
    dbf::workareas().close_all();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  dbf::WorkArea* area() const { return area_; }

 private:
  // What a voucher holds open beside its pending lines: four warehouses,
  // the stock per warehouse and the items with their balances, each item
  // at the same record number in the master, the balances and the stock.
  void open_item_tables() {
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = false;
    const std::string bod = dir_ + "/zqbod.dbf";
    dbf::Table::create(bod, {{"CODBOD", 'C', 2, 0, 0}, {"NOMBOD", 'C', 40, 0, 0}});
    dbf::WorkArea& b = dbf::workareas().open(bod, "BOD", opt);
    for (int w = 0; w < 4; ++w) {
      if (!b.append_blank()) std::abort();
      b.put(0, Value::str("0" + std::to_string(w)));
      b.put(1, Value::str("BODEGA " + std::to_string(w)));
    }
    b.commit();
    // Each stock row sets n % 50 in all four warehouse columns. EXMIN is 0 for every third item
    // and 25 for the others. Every balance record carries the same fixed figures, and PEDACT_VTA
    // is left blank.
    const std::string stock = dir_ + "/zqdaabod.dbf", master = dir_ + "/zqdfainv.dbf", balances = dir_ + "/zqdaainv.dbf";
    dbf::Table::create(stock, {{"NO_PARTE", 'C', 15, 0, 0}, {"BOD00", 'N', 14, 2, 0}, {"BOD01", 'N', 14, 2, 0},
                               {"BOD02", 'N', 14, 2, 0}, {"BOD03", 'N', 14, 2, 0}});
    dbf::Table::create(master, {{"NO_PARTE", 'C', 15, 0, 0}, {"EXMIN", 'N', 12, 2, 0}});
    dbf::Table::create(balances, {{"ENTRA_ACT", 'N', 14, 3, 0}, {"SALID_ACT", 'N', 14, 3, 0}, {"COSTO_ACT", 'N', 16, 2, 0},
                                  {"ULT_COSTO", 'N', 16, 2, 0}, {"PEDACT_VTA", 'N', 14, 3, 0}});
    dbf::WorkArea& s = dbf::workareas().open(stock, "DAABOD", opt);
    dbf::WorkArea& m = dbf::workareas().open(master, "DFAINV", opt);
    dbf::WorkArea& d = dbf::workareas().open(balances, "DAAINV", opt);
    for (int n = 0; n < kItems; ++n) {
      const Value code = Value::str("ITEM" + std::to_string(n));
      if (!s.append_blank() || !m.append_blank() || !d.append_blank()) std::abort();
      s.put(0, code);
      for (int w = 1; w <= 4; ++w) s.put(w, Value::num(n % 50, 14, 2));
      m.put(0, code);
      m.put(1, Value::num(n % 3 == 0 ? 0 : 25, 12, 2));
      d.put(0, Value::num(300, 14, 3));
      d.put(1, Value::num(100, 14, 3));
      d.put(2, Value::num(18666.67, 16, 2));
      d.put(3, Value::num(95, 16, 2));
    }
    // The tags are built after the appends, and both are keyed on NO_PARTE. DAAINV gets no tag, so
    // a lookup can only reach a balance record through the shared record number.
    s.order_create(dir_ + "/zqdabox1.cdx", "ZQDABOX1", "NO_PARTE", "!Deleted()", false);
    m.order_create(dir_ + "/zqdfinx1.cdx", "ZQDFINX1", "NO_PARTE", "!Deleted()", false);
    for (dbf::WorkArea* w : {&b, &s, &m, &d}) w->commit();
    // PENDIENTE becomes the current area again, so routines called by name start there, with
    // ITEM42 as the item in hand.
    dbf::workareas().select(area_->number());
    xb::declare_public("MNO_PARTE", Value::str("ITEM42"), true);
  }

  std::string dir_;
  dbf::WorkArea* area_ = nullptr;
};

// The tables are built on the first call, outside any timed loop, and are removed when the static
// object is destroyed at exit.
PendingTables& pending_tables() {
  static PendingTables t;
  return t;
}

void BM_ExistenOver50000PendingLines(benchmark::State& state) {
  pending_tables();
  for (auto _ : state) xb::call_function("EXISTEN");
  state.SetItemsProcessed(state.iterations() * kPendingLines);
}
BENCHMARK(BM_ExistenOver50000PendingLines)->Unit(benchmark::kMillisecond);

void BM_OneItemPerWarehouseOver50000PendingLines(benchmark::State& state) {
  dbf::WorkArea* pending = pending_tables().area();
  for (auto _ : state)
    benchmark::DoNotOptimize(inventory::pending_by_warehouse({pending}, "ITEM42", {"SA", "10000003"}, true));
  // The items-processed figure counts every pending line per call, since each call may walk the
  // whole table.
  state.SetItemsProcessed(state.iterations() * kPendingLines);
}
BENCHMARK(BM_OneItemPerWarehouseOver50000PendingLines)->Unit(benchmark::kMillisecond);

void BM_PonestockOver50000PendingLines(benchmark::State& state) {
  pending_tables();
  for (auto _ : state) benchmark::DoNotOptimize(inventory::PONESTOCK());
  state.SetItemsProcessed(state.iterations() * kPendingLines);
}
BENCHMARK(BM_PonestockOver50000PendingLines)->Unit(benchmark::kMillisecond);

}  // namespace
