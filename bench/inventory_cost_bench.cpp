// The inventory's cost rule and pending stock at the sizes a busy company
// reaches: 20,000 movement lines over 5,000 items through the cost engine
// (the work an archive of that size does per line, without its tables),
// and EXISTEN and one item's count per warehouse over 50,000 pending lines
// (the stock a voucher dialog shows; the aim is under 50 ms a call).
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
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

constexpr int kItems = 5000;
constexpr int kCostLines = 20000;
constexpr int kPendingLines = 50000;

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

void BM_CostEngineArchive(benchmark::State& state) {
  const std::vector<inventory::CostLine> lines = movement_lines();
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> item(0, kItems - 1);
  std::vector<int> item_of(lines.size());
  for (int& i : item_of) i = item(rng);
  for (auto _ : state) {
    std::vector<inventory::ItemBalance> balances(kItems);
    for (size_t n = 0; n < lines.size(); ++n)
      benchmark::DoNotOptimize(
          inventory::apply_cost_line(inventory::CostWriter::Archive, balances[static_cast<size_t>(item_of[n])], lines[n]));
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
    dbf::WorkArea& a = dbf::workareas().open(file, "PENDIENTE", opt);
    const char* kinds[] = {"EN", "SA", "AJ", "SA"};
    for (int n = 0; n < kPendingLines; ++n) {
      if (!a.append_blank()) std::abort();
      a.put(0, Value::str("ITEM" + std::to_string(n % kItems)));
      a.put(1, Value::str(kinds[n % 4]));
      a.put(2, Value::str(std::to_string(10000000 + n / 8)));
      a.put(3, Value::num((n % 97) + 0.25, 12, 2));
      a.put(4, Value::str("0" + std::to_string(n % 4)));
    }
    a.commit();
    xb::declare_public("G_APL", Value::str("INV"), true);
    xb::declare_public("ZQPDTGIN", Value::str(dir_ + "/zqpdtgin"), true);
    xb::declare_public("XTIPO", Value::str("SA"), true);
    xb::declare_public("XNUMERO", Value::str("10000003"), true);
    area_ = &a;
  }
  ~PendingTables() {
    dbf::workareas().close_all();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  dbf::WorkArea* area() const { return area_; }

 private:
  std::string dir_;
  dbf::WorkArea* area_ = nullptr;
};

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
  state.SetItemsProcessed(state.iterations() * kPendingLines);
}
BENCHMARK(BM_OneItemPerWarehouseOver50000PendingLines)->Unit(benchmark::kMillisecond);

}  // namespace
