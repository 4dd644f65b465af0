// F7 on a document for one third party over order lines of 100,000 rows
// (1,000 third parties, 100 lines each, half of them filled): the lines
// table opened on PROV_CLI, the open lines of the document's kinds read by
// a seek, and the pick list of them made and dropped, as the key does
// around its list. The aim is under 200 ms a press.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "accounting/work_files.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "purchases/order_take.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace {

using xb::Value;

constexpr int kThirdParties = 1000;
constexpr int kLinesEach = 100;

std::string code_of(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%05d", n);
  return b;
}

class OrderLines {
 public:
  OrderLines() {
    char tmpl[] = "/tmp/zqordertakebench-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    xb::init_runtime();
    dbf::init_engine();
    xb::declare_public("G_CAMINO", Value::str(dir_ + "/"), true);
    xb::declare_public("USER", Value::str("T1/"), true);
    path_ = dir_ + "/ZQTRAPED.DBF";
    bag_ = dir_ + "/ZQTRPEX2.CDX";
    dbf::Table::create(path_, {{"PROV_CLI", 'C', 5, 0, 0},
                               {"NO_PARTE", 'C', 40, 0, 0},
                               {"TIPO", 'C', 2, 0, 0},
                               {"NUMERO", 'C', 8, 0, 0},
                               {"FECHA_TRA", 'D', 8, 0, 0},
                               {"CANTIDAD", 'N', 14, 2, 0},
                               {"COSTO_TOT", 'N', 16, 2, 0},
                               {"PRECI_TOT", 'N', 16, 2, 0},
                               {"IVA", 'C', 1, 0, 0},
                               {"BODEGA", 'C', 2, 0, 0},
                               {"SUPLIDO", 'N', 14, 2, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = false;
    dbf::WorkArea& a = dbf::workareas().open(path_, "FILL", opt);
    // Interleaved: each third party's lines spread over the whole table.
    for (int i = 0; i < kLinesEach; ++i)
      for (int t = 0; t < kThirdParties; ++t) {
        if (!a.append_blank(false)) std::abort();
        a.put(0, Value::str(code_of(t)));
        a.put(1, Value::str("ITEM" + std::to_string(i)));
        a.put(2, Value::str(i % 3 == 0 ? "cc" : "fc"));
        a.put(3, Value::str(code_of(i) + "000"));
        a.put(5, Value::num(10, 14, 2));
        a.put(6, Value::num(500, 16, 2));
        a.put(7, Value::num(1000, 16, 2));
        a.put(8, Value::str("A"));
        a.put(10, Value::num(i % 2 == 0 ? 10 : 4, 14, 2));
      }
    a.commit();
    dbf::workareas().close(a.number());
  }
  ~OrderLines() {
    dbf::workareas().close_all();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  const std::string& path() const { return path_; }
  const std::string& bag() const { return bag_; }

 private:
  std::string dir_, path_, bag_;
};

void BM_OrderTakeList(benchmark::State& state) {
  static OrderLines lines;
  size_t offered = 0;
  for (auto _ : state) {
    if (!inventory::open_table(lines.path(), "TOMAPED", {lines.bag()}, {"PROV_CLI"})) std::abort();
    dbf::WorkArea& orders = *dbf::workareas().area_with_alias("TOMAPED");
    const auto open = purchases::open_order_lines(orders, "00500", false, {});
    accounting::open_pick_table(orders, open, "Tempo2.dbf", "TEMPO2");
    accounting::drop_pick_table("Tempo2.dbf", "TEMPO2");
    inventory::close_alias("TOMAPED");
    offered = open.size();
  }
  if (offered == 0) state.SkipWithError("no open line offered");
  state.counters["offered"] = static_cast<double>(offered);
}
BENCHMARK(BM_OrderTakeList)->Unit(benchmark::kMillisecond);

}  // namespace
