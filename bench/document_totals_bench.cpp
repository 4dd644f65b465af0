// The totals of a sales document as its summary recomputes them on every
// change of a rate, a box, the discount or the mode: CALCOTRSFAC by name
// over a work table of 500 lines (classes A to D, some freight, a
// discount, the three withholdings, VAT included so every base is taken
// out). The aim is under 100 ms a call.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "scratch_folder.h"
#include "work_lines.h"
#include "sales/document_totals.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace {

using xb::Value;

constexpr int kLines = 500;

// A scratch work table of kLines lines open as BUFFER, with the document's
// variables set as the summary leaves them.
class WorkTable {
 public:
  WorkTable() {
    xb::init_runtime();
    dbf::init_engine();
    sales::register_document_totals_functions();
    bench::open_work_lines(scratch_.dir() + "/zqwo1ges.dbf", "PRECI_TOT", kLines, [](int n) {
      return n % 50 == 0 ? "FLETES " + std::to_string(n) : "ITEM" + std::to_string(n);
    });
    for (auto [name, v] : {std::pair{"IVA_A", 16.0}, {"IVA_B", 0.0}, {"IVA_C", 5.0}, {"IVA_D", 19.0},
                           {"IVA_AS", 1.0}, {"IVA_BS", 0.0}, {"IVA_CS", 0.5}, {"IVA_DS", 2.0},
                           {"G_REDONDEO", 2.0}, {"XDESCUENTO", 10.0}, {"NPORRETFTE", 3.5},
                           {"NPORRETIVA", 15.0}, {"NPORRETICA", 0.966}})
      xb::declare_public(name, Value::num(v, -1, 3), true);
    xb::declare_public("XRECARGO", Value::str("3"), true);
    for (const char* out : {"XTOTAL_FAC", "XRETEFAVOR", "XRETIVA", "XRETICA", "XTOT_A", "XTOT_B", "XTOT_C",
                            "XTOT_D", "XTOT_AS", "XTOT_BS", "XTOT_CS", "XTOT_DS", "BASE_A", "BASE_B", "BASE_C",
                            "BASE_D"})
      xb::declare_public(out, Value::num(0), true);
  }

 private:
  bench::ScratchFolder scratch_{"zqtotalsbench"};
};

void BM_CalcotrsfacOver500Lines(benchmark::State& state) {
  WorkTable table;
  for (auto _ : state) {
    Value shown = xb::call_function("CALCOTRSFAC", {Value::logical(true), Value::logical(true)});
    benchmark::DoNotOptimize(shown);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_CalcotrsfacOver500Lines)->Unit(benchmark::kMillisecond);

}  // namespace
