// Evaluation rate of compiled index keys against a record image given through
// a small fake work area, and the compile rate of texts never seen before.
// A report, not a test.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "xbase/database_hook.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"

namespace {

// The current record of one table: CODIGO C(10), FECHA D; the record number
// advances per evaluation so every key differs.
class RecordImage : public xb::DatabaseHook {
 public:
  long recno = 1;
  xb::Value codigo = xb::Value::str("A000012345");
  xb::Value fecha = xb::Value::date(xb::ymd_to_day(2024, 5, 17));
  bool get_field(std::string_view alias, std::string_view field, xb::Value& out) override {
    if (!alias.empty()) return false;
    if (field == "CODIGO") out = codigo;
    else if (field == "FECHA") out = fecha;
    else return false;
    return true;
  }
  bool put_field(std::string_view, std::string_view, const xb::Value&) override { return false; }
  int select_alias(std::string_view) override { return -1; }
  void select_area(int) override {}
};

RecordImage& image() {
  static RecordImage r;
  return r;
}

// The standard DTOS/STR and the engine's RECNO live in other modules; plain
// stand-ins are registered only where those are absent (first one wins).
void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  xb::init_runtime();
  xb::set_database_hook(&image());
  xb::register_function("RECNO", [](xb::Args&) { return xb::Value::integer(image().recno); });
  xb::register_function("DTOS", [](xb::Args& a) { return xb::Value::str(xb::day_to_dtos(xb::arg(a, 0).d())); });
  xb::register_function("STR", [](xb::Args& a) {
    int width = xb::arg(a, 1).is_num() ? static_cast<int>(xb::arg(a, 1).n()) : 10;
    int dec = xb::arg(a, 2).is_num() ? static_cast<int>(xb::arg(a, 2).n()) : 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", width, dec, xb::arg(a, 0).n());
    return xb::Value::str(buf);
  });
}

void run_block(benchmark::State& state, const char* key) {
  setup();
  xb::BlockPtr block = xb::compile_block(key);
  xb::Args none;
  for (auto _ : state) {
    ++image().recno;
    benchmark::DoNotOptimize(block->call(none));
  }
  state.SetItemsProcessed(state.iterations());
}

void run_text(benchmark::State& state, const char* key) {
  setup();
  for (auto _ : state) {
    ++image().recno;
    benchmark::DoNotOptimize(xb::eval(key));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_KeyCodigoDtosCompiled(benchmark::State& s) { run_block(s, "CODIGO+DTOS(FECHA)"); }
void BM_KeyStrRecnoCompiled(benchmark::State& s) { run_block(s, "STR(RECNO(),5,0)"); }
void BM_KeyCodigoDtosByText(benchmark::State& s) { run_text(s, "CODIGO+DTOS(FECHA)"); }
void BM_KeyStrRecnoByText(benchmark::State& s) { run_text(s, "STR(RECNO(),5,0)"); }

// Each iteration compiles a text not seen before.
void BM_CompileNewTexts(benchmark::State& state) {
  setup();
  long n = 0;
  for (auto _ : state) {
    std::string text = "CODIGO + DTOS(FECHA) + STR(RECNO() + " + std::to_string(++n) + ", 8, 2)";
    benchmark::DoNotOptimize(xb::compile_block(text));
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_KeyCodigoDtosCompiled);
BENCHMARK(BM_KeyStrRecnoCompiled);
BENCHMARK(BM_KeyCodigoDtosByText);
BENCHMARK(BM_KeyStrRecnoByText);
BENCHMARK(BM_CompileNewTexts);

}  // namespace
