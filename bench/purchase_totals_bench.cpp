// The totals of a purchase as its summary recomputes them on every change
// of a rate, the other charges or the mode: CALCOTRSCMP by name over a work
// table of 500 lines (classes A to D, every tenth line a charge item looked
// up in an item master of 500 items, consumption tax, other charges spread
// over the bases, the four withholdings, VAT mode "2"). The aim is under
// 100 ms a call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "purchases/totals_routines.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

constexpr int kLines = 500;

std::string code_of(int n) { return "ITEM" + std::to_string(n); }

// The item master as DFAINV (ordered on its code) and a work table of
// kLines lines as BUFFER, with the summary's variables set.
class PurchaseTables {
 public:
  PurchaseTables() {
    char tmpl[] = "/tmp/zqpurchasebench-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    xb::init_runtime();
    dbf::init_engine();
    purchases::register_totals_routines();
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = false;

    const std::string master = dir_ + "/zqdfainv.dbf";
    dbf::Table::create(master, {{"NO_PARTE", 'C', 15, 0, 0}, {"UBIC_FIS", 'C', 10, 0, 0}});
    dbf::WorkArea& m = dbf::workareas().open(master, "DFAINV", opt);
    for (int n = 0; n < kLines; ++n) {
      if (!m.append_blank()) std::abort();
      m.put(0, Value::str(code_of(n)));
      m.put(1, Value::str(n % 10 == 0 ? "+CARGO" : "E1"));
    }
    m.commit();
    m.order_create(dir_ + "/zqdfinx1.cdx", "NO_PARTE", "NO_PARTE", "", false);

    const std::string file = dir_ + "/zqwo1ges.dbf";
    dbf::Table::create(file, {{"NO_PARTE", 'C', 40, 0, 0},
                              {"CANTIDAD", 'N', 12, 2, 0},
                              {"COSTO_TOT", 'N', 15, 2, 0},
                              {"IVA", 'C', 1, 0, 0},
                              {"CONSUMO", 'N', 12, 2, 0}});
    dbf::WorkArea& a = dbf::workareas().open(file, "BUFFER", opt);
    const char* classes = "ABCD";
    for (int n = 0; n < kLines; ++n) {
      if (!a.append_blank()) std::abort();
      a.put(0, Value::str(code_of(n)));
      a.put(1, Value::num(1 + n % 7, 12, 2));
      a.put(2, Value::num(1000 + n * 13.37, 15, 2));
      a.put(3, Value::str(std::string(1, classes[n % 4])));
      a.put(4, Value::num(n % 3, 12, 2));
    }
    a.commit();
    a.go_top();
    for (auto [name, v] : {std::pair{"IVA_A", 16.0}, {"IVA_B", 0.0}, {"IVA_C", 5.0}, {"IVA_D", 19.0},
                           {"IVA_AS", 1.0}, {"IVA_BS", 0.0}, {"IVA_CS", 0.5}, {"IVA_DS", 2.0},
                           {"G_REDONDEO", 2.0}, {"XTOTCARGO", 12345.67}, {"XPOR_ENT", 2.5},
                           {"XPOR_IVA", 15.0}, {"XPOR_ICA", 0.966}, {"XPOR_CAR", 1.0}, {"XRET_CAR", 0.0}})
      xb::declare_public(name, Value::num(v, -1, 3), true);
    xb::declare_public("XRECARGO", Value::str("2"), true);
  }
  ~PurchaseTables() {
    dbf::workareas().close_all();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

 private:
  std::string dir_;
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
