// The totals of a purchase as its summary recomputes them on every change
// of a rate, the other charges or the mode: CALCOTRSCMP by name over a work
// table of 500 lines (classes A to D, every tenth line a charge item looked
// up in an item master of 500 items, consumption tax, other charges spread
// over the bases, the four withholdings, VAT mode "2"). The aim is under
// 100 ms a call.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "scratch_folder.h"
#include "work_lines.h"
#include "purchases/totals_routines.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace {

using xb::Value;

constexpr int kLines = 500;

std::string code_of(int n) { return "ITEM" + std::to_string(n); }

// The item master as DFAINV (ordered on its code) and a work table of
// kLines lines as BUFFER, with the summary's variables set.
class PurchaseTables {
 public:
  PurchaseTables() {
    xb::init_runtime();
    dbf::init_engine();
    purchases::register_totals_routines();
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = false;

    const std::string master = scratch_.dir() + "/zqdfainv.dbf";
    dbf::Table::create(master, {{"NO_PARTE", 'C', 15, 0, 0}, {"UBIC_FIS", 'C', 10, 0, 0}});
    dbf::WorkArea& m = dbf::workareas().open(master, "DFAINV", opt);
    for (int n = 0; n < kLines; ++n) {
      if (!m.append_blank()) std::abort();
      m.put(0, Value::str(code_of(n)));
      m.put(1, Value::str(n % 10 == 0 ? "+CARGO" : "E1"));
    }
    m.commit();
    m.order_create(scratch_.dir() + "/zqdfinx1.cdx", "NO_PARTE", "NO_PARTE", "", false);

    bench::open_work_lines(scratch_.dir() + "/zqwo1ges.dbf", "COSTO_TOT", kLines, code_of);
    for (auto [name, v] : {std::pair{"IVA_A", 16.0}, {"IVA_B", 0.0}, {"IVA_C", 5.0}, {"IVA_D", 19.0},
                           {"IVA_AS", 1.0}, {"IVA_BS", 0.0}, {"IVA_CS", 0.5}, {"IVA_DS", 2.0},
                           {"G_REDONDEO", 2.0}, {"XTOTCARGO", 12345.67}, {"XPOR_ENT", 2.5},
                           {"XPOR_IVA", 15.0}, {"XPOR_ICA", 0.966}, {"XPOR_CAR", 1.0}, {"XRET_CAR", 0.0}})
      xb::declare_public(name, Value::num(v, -1, 3), true);
    xb::declare_public("XRECARGO", Value::str("2"), true);
  }

 private:
  bench::ScratchFolder scratch_{"zqpurchasebench"};
};

void BM_CalcotrscmpOver500Lines(benchmark::State& state) {
  PurchaseTables tables;
  for (auto _ : state) {
    Value shown = xb::call_function("CALCOTRSCMP");
    benchmark::DoNotOptimize(shown);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_CalcotrscmpOver500Lines)->Unit(benchmark::kMillisecond);

}  // namespace
