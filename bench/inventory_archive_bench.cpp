// The inventory archive of a busy month: 20,000 pending lines (2,000
// documents of entries, exits and adjustments) over 5,000 items in two
// warehouses, archived as ZQINV45 does after its dialogs (GENPNCNTI over
// the tables, the stock script run per line, the vouchers of a company of
// kind "p" written), on a scratch copy of the program folder. The aim is
// 2,000 lines a second or more (the counter "lines_per_second").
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
#include "inventory/archive.h"
#include "inventory/inventory.h"
#include "inventory/item_tables.h"
#include "kit/scripted_user.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

constexpr int kItems = 5000;
constexpr int kLines = 20000;
constexpr int kLinesPerDocument = 10;

std::string item_code(int n) {
  char c[16];
  std::snprintf(c, sizeof c, "B%05d", n);
  return c;
}

// The items, their balance records and stock rows, and the pending lines.
void make_company() {
  bench::add_items(kItems, [](int n, dbf::WorkArea& m, dbf::WorkArea&, dbf::WorkArea& s) {
    common::put_field(m, "NO_PARTE", Value::str(item_code(n)));
    common::put_field(m, "CODIGO", Value::str(n % 2 ? "1.4.35.05" : "1.4.35.10"));
    common::put_field(m, "NOMBRE", Value::str("ARTICULO " + item_code(n)));
    common::put_field(s, "NO_PARTE", Value::str(item_code(n)));
  });
  dbf::workareas().select(0);
  dbf::WorkArea& p = dbf::workareas().open(inventory::pending_path(), "PONER", {true, false, false});
  std::mt19937 rng(38);
  std::uniform_int_distribution<int> item(0, kItems - 1), qty(1, 2000), cost(100, 500000);
  const char* kinds[] = {"EN", "EN", "SA", "AJ"};
  for (int n = 0; n < kLines; ++n) {
    const int document = n / kLinesPerDocument;
    const std::string kind = kinds[document % 4];
    char number[16];
    std::snprintf(number, sizeof number, "%08d", document + 1);
    if (!p.append_blank()) std::abort();
    common::put_field(p, "TIPO", Value::str(kind));
    common::put_field(p, "NUMERO", Value::str(number));
    common::put_field(p, "NO_PARTE", Value::str(item_code(item(rng))));
    common::put_field(p, "BODEGA", Value::str(n % 3 ? "01" : "02"));
    common::put_field(p, "CANTIDAD", Value::num(qty(rng) / 100.0, -1, 2));
    common::put_field(p, "COSTO_TOT", Value::num(kind == "AJ" ? 0 : cost(rng) / 100.0, -1, 2));
    common::put_field(p, "FECHA_TRA", Value::date(xb::ymd_to_day(2026, 1, 15)));
    common::put_field(p, "PROV_CLI", Value::str("00000"));
    common::put_field(p, "LCONTB", Value::logical(true));
    p.flush_record();
  }
  p.commit();
  dbf::workareas().close_all();
  // The openers build the pending file's bag again over the new lines.
  fs::remove(fs::path("PRUEBA") / "ZQPDINX1.CDX");
}

void BM_ArchivePendingLines(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    char tmpl[] = "/tmp/zqarchbench-XXXXXX";
    const std::string folder = ::mkdtemp(tmpl);
    fs::copy(std::string(ZQ_BINARY_DIR) + "/program", folder, fs::copy_options::recursive);
    const fs::path old = fs::current_path();
    fs::current_path(folder);
    xb::declare_public("G_CAMINO", Value::str("PRUEBA\\"), true);
    xb::declare_public("USER", Value::str("00000001.001\\"), true);
    xb::declare_public("G_PERIODO", Value::str("01"), true);
    xb::declare_public("G_TIPINV", Value::str("p"), true);
    xb::declare_public("G_FECHA", Value::str("31-01-2026"), true);
    xb::declare_public("XFNUMCOM", Value::str(""), true);
    make_company();
    state.ResumeTiming();

    const auto started = std::chrono::steady_clock::now();
    const inventory::ArchiveRun run = inventory::archive_pending({}, {"2.2.05.05", "6.1.35.05", "6.1.35.10"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    state.PauseTiming();
    dbf::workareas().close_all();
    dbf::workareas().select(0);
    const uint32_t moved =
        dbf::workareas().open(inventory::movements_path("01"), "CONTAR", {true, true, true}).record_count();
    dbf::workareas().close_all();
    if (run.left || moved != static_cast<uint32_t>(kLines)) state.SkipWithError("not every line was archived");
    state.counters["lines"] = moved;
    state.counters["lines_per_second"] = moved / seconds;
    fs::current_path(old);
    fs::remove_all(folder);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ArchivePendingLines)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The routines by name, as the program registers them; message windows are
// closed unanswered (a benchmark has no user).
struct Setup {
  Setup() {
    bench::start_screens_and_data();
    accounting::init_accounting();
    inventory::init_inventory();
    kit::set_unattended_handler([](const std::string& d) { std::fprintf(stderr, "%s\n", d.c_str()); });
  }
} setup;

}  // namespace
