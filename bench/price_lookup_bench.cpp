// The price lookup's search over 300,000 items: each key typed in the
// search box must answer well under 0.3 s, so it searches the texts read
// when the list opened instead of reading the table again. Measured: a key
// whose text only the last row holds (the whole forward pass), one that no
// row holds (both passes), and the reading of the texts as the list opens.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "pos/price_search.h"
#include "xbase/runtime.h"

namespace {

constexpr int kItems = 300000;

// A scratch item master of 300,000 items in code order, stored in reverse
// so that the order is not the records' order.
struct Items {
  std::string dir;
  dbf::WorkArea* area = nullptr;
  Items() {
    char tmpl[] = "/tmp/zqpricebench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    xb::init_runtime();
    dbf::init_engine();
    const std::string file = dir + "/zqdfainv.dbf";
    dbf::Table::create(file, {{"NO_PARTE", 'C', 15, 0, 0},
                              {"NOMBRE", 'C', 40, 0, 0},
                              {"CODBRR", 'C', 20, 0, 0},
                              {"PRECIO_A", 'N', 14, 2, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = false;
    dbf::WorkArea& w = dbf::workareas().open(file, "DFAINV", opt);
    for (int n = kItems - 1; n >= 0; --n) {
      if (!w.append_blank()) std::abort();
      const std::string k = std::to_string(100000 + n);
      w.put(0, xb::Value::str("P" + k));
      w.put(1, xb::Value::str("ARTICULO DE FERRETERIA NUMERO " + k));
      w.put(2, xb::Value::str("770" + k + "0001"));
      w.put(3, xb::Value::num(1000 + n % 5000, 14, 2));
    }
    w.commit();
    w.order_create(dir + "/zqdfinx1.cdx", "NO_PARTE", "NO_PARTE", "", false);
    w.set_order(1);
    w.go_top();
    area = &w;
  }
  ~Items() {
    dbf::workareas().close_all();
    std::filesystem::remove_all(dir);
  }
};

Items& items() {
  static Items* i = new Items();
  return *i;
}

const pos::PriceSearch& search() {
  static const auto* s = new pos::PriceSearch(*items().area, {"CODBRR", "NO_PARTE", "NOMBRE"});
  return *s;
}

// One key: the search from the first row, the pointer moved to the row
// found, as the list does before showing it.
void key(benchmark::State& state, size_t column, const std::string& text, bool held) {
  dbf::WorkArea& w = *items().area;
  const pos::PriceSearch& s = search();
  w.go_top();
  const uint32_t first = w.recno();
  for (auto _ : state) {
    const uint32_t found = s.find(column, text, first, 300000);
    if ((found != 0) != held) state.SkipWithError("unexpected search result");
    if (found) w.go_to(found);
    benchmark::DoNotOptimize(found);
  }
}

void BM_KeyFindsTheLastNameOf300000(benchmark::State& state) { key(state, 2, "NUMERO 399999", true); }
void BM_KeyFindsTheLastBarcodeOf300000(benchmark::State& state) { key(state, 0, "7703999990001", true); }
void BM_KeyHeldByNoneOf300000(benchmark::State& state) { key(state, 2, "MARTILLO", false); }

void BM_OpenTheListOver300000(benchmark::State& state) {
  dbf::WorkArea& w = *items().area;
  for (auto _ : state) {
    const pos::PriceSearch s(w, {"CODBRR", "NO_PARTE", "NOMBRE"});
    if (s.rows() != static_cast<size_t>(kItems)) state.SkipWithError("not every item was read");
  }
}

BENCHMARK(BM_KeyFindsTheLastNameOf300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyFindsTheLastBarcodeOf300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyHeldByNoneOf300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTheListOver300000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
