// The inventory's period processes on a scratch copy of the program
// folder: the cost recalculation over 3 periods holding 200,000 archived
// movement lines of 10,000 items (aim: under 20 s), and the inventory close
// of a company of 50,000 items (aim: under 5 s). The counter "seconds" is
// the run alone, without making the company.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "accounting/accounting.h"
#include "bench_start.h"
#include "item_company.h"
#include "common/company_table.h"
#include "dbf/workareas.h"
#include "inventory/inventory.h"
#include "inventory/inventory_close.h"
#include "inventory/item_tables.h"
#include "inventory/recalculation.h"
#include "kit/scripted_user.h"
#include "migration/migration.h"
#include "runner/dbuse.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

// Codes are "R" plus five zero-padded digits, so 42 gives "R00042".
std::string item_code(int n) {
  char c[16];
  std::snprintf(c, sizeof c, "R%05d", n);
  return c;
}

// A scratch copy of the program folder, current while it lives.
class Scratch {
 public:
  // The publics are set after the folder becomes current, and G_ULTINV starts at "01". The
  // recalculation benchmark raises it to "03" once its periods exist.
  Scratch() {
    char tmpl[] = "/tmp/zqrecalbench-XXXXXX";
    folder_ = ::mkdtemp(tmpl);
    fs::copy(std::string(ZQ_BINARY_DIR) + "/program", folder_, fs::copy_options::recursive);
    old_ = fs::current_path();
    fs::current_path(folder_);
    xb::declare_public("G_CAMINO", Value::str("PRUEBA\\"), true);
    xb::declare_public("USER", Value::str("00000001.001\\"), true);
    xb::declare_public("G_PERIODO", Value::str("01"), true);
    xb::declare_public("G_ULTINV", Value::str("01"), true);
    xb::declare_public("G_TIPINV", Value::str("P"), true);
    xb::declare_public("G_FECHA", Value::str("31-01-2026"), true);
    xb::declare_public("G_FECHAINI", Value::date(xb::ymd_to_day(2026, 1, 1)), true);
    xb::declare_public("XFNUMCOM", Value::str(""), true);
  }
  // Every area is closed and the old directory restored before the folder is removed, so no open
  // table still points inside it.
  ~Scratch() {
    dbf::workareas().close_all();
    fs::current_path(old_);
    fs::remove_all(folder_);
  }

 private:
  std::string folder_;
  fs::path old_;
};

void add_items(int count) {
  bench::add_items(count, [](int n, dbf::WorkArea& m, dbf::WorkArea&, dbf::WorkArea& s) {
    common::put_field(m, "NO_PARTE", Value::str(item_code(n)));
    common::put_field(m, "CODIGO", Value::str("1.4.35.05"));
    common::put_field(m, "NOMBRE", Value::str("ARTICULO " + item_code(n)));
    common::put_field(s, "NO_PARTE", Value::str(item_code(n)));
  });
}

// Period `period`'s movement file with `lines` lines (entries twice as
// often as exits, some exits short), its bags, and its balance file.
void add_period(int period, int lines, int items, std::mt19937& rng) {
  // The period is formatted as two digits, so period 3 gives "03".
  char nn[8];
  std::snprintf(nn, sizeof nn, "%02d", period);
  const std::string path = inventory::movements_path(nn);
  common::CREA_FIC(Value::str("ZQtrainv.org"), path);
  // Each later period starts from a copy of period 01's balance file and overwrites any file
  // already there.
  if (period > 1) fs::copy_file(dbf::resolve_file(inventory::balances_path("01"), ".dbf"),
                                dbf::resolve_file(inventory::balances_path(nn), ".dbf"), fs::copy_options::overwrite_existing);
  dbf::workareas().select(0);
  dbf::WorkArea& t = dbf::workareas().open(path, "PONER", {true, false, false});
  std::uniform_int_distribution<int> item(0, items - 1), qty(1, 40), cost(100, 90000), day(1, 28);
  for (int n = 0; n < lines; ++n) {
    const bool entry = n % 3 != 2;
    const double q = qty(rng);
    char number[16];
    std::snprintf(number, sizeof number, "%08d", n / 10 + 1);
    const int d = day(rng);
    if (!t.append_blank()) std::abort();
    common::put_field(t, "TIPO", Value::str(entry ? "EN" : "SA"));
    common::put_field(t, "NUMERO", Value::str(number));
    common::put_field(t, "NO_PARTE", Value::str(item_code(item(rng))));
    common::put_field(t, "BODEGA", Value::str("01"));
    common::put_field(t, "CANTIDAD", Value::num(q, -1, 2));
    // Exits store -1 as their cost. An entry stores quantity × drawn cost / 100, so q = 10 with a
    // draw of 5000 gives 500.00.
    common::put_field(t, "COSTO_TOT", Value::num(entry ? q * cost(rng) / 100.0 : -1, -1, 2));
    // Days are capped at 28 so the date is valid in every month. FECHA holds the same day as text,
    // for example "20260315".
    common::put_field(t, "FECHA_TRA", Value::date(xb::ymd_to_day(2026, period, d)));
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "2026%02d%02d", period, d);
    common::put_field(t, "FECHA", Value::str(stamp));
    common::put_field(t, "PROV_CLI", Value::str("00000"));
    t.flush_record();
  }
  t.commit();
  dbf::workareas().close_all();
  // The bags are built only after the table is closed, one for each entry of kMovementBags.
  for (const inventory::BagKey& b : inventory::kMovementBags)
    runner::INDEXAU(path, inventory::movements_bag_path(b.bag, nn), b.key);
}

void BM_RecalculateThreePeriods(benchmark::State& state) {
  // 200000 / 3 truncates to 66,666 lines per period, so the "lines" counter reports 199,998. One
  // generator feeds all three periods, so the data is the same on every run.
  constexpr int kItems = 10000, kLinesPerPeriod = 200000 / 3, kPeriods = 3;
  for (auto _ : state) {
    state.PauseTiming();
    Scratch scratch;
    add_items(kItems);
    std::mt19937 rng(103);
    for (int p = 1; p <= kPeriods; ++p) add_period(p, kLinesPerPeriod, kItems, rng);
    xb::declare_public("G_ULTINV", Value::str("03"), true);
    state.ResumeTiming();

    // The "seconds" counter times only recalculate_costs. The Scratch destructor runs at the end
    // of the loop body while timing is on, so its cleanup counts toward the benchmark's real time
    // but not toward "seconds".
    const auto started = std::chrono::steady_clock::now();
    const inventory::RecalcRun run = inventory::recalculate_costs();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    state.PauseTiming();
    if (!run.done) state.SkipWithError("the recalculation did not finish");
    state.counters["seconds"] = seconds;
    state.counters["lines"] = kLinesPerPeriod * kPeriods;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RecalculateThreePeriods)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The company has its items but no movement periods, so the close works on the items alone.
void BM_CloseFiftyThousandItems(benchmark::State& state) {
  constexpr int kItems = 50000;
  for (auto _ : state) {
    state.PauseTiming();
    Scratch scratch;
    add_items(kItems);
    state.ResumeTiming();

    const auto started = std::chrono::steady_clock::now();
    const bool done = inventory::close_inventory_period().ok;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    state.PauseTiming();
    if (!done) state.SkipWithError("the close did not finish");
    state.counters["seconds"] = seconds;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CloseFiftyThousandItems)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The routines by name, as the program registers them; message windows are
// closed unanswered (a benchmark has no user).
struct Setup {
  // The constructor runs during static initialization, before any benchmark, so every benchmark
  // here finds the routines registered. Messages are written to stderr instead of waiting for an
  // answer.
  Setup() {
    bench::start_screens_and_data();
    accounting::init_accounting();
    inventory::init_inventory();
    kit::set_unattended_handler([](const std::string& d) { std::fprintf(stderr, "%s\n", d.c_str()); });
  }
} setup;

}  // namespace
