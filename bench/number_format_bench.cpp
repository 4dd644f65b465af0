// Rates of the number formatter behind STR and TRANSFORM: whole numbers
// (record-number index keys), amounts with decimals, and an amount through
// an accounting picture.
#include <benchmark/benchmark.h>

#include "xbase/number_format.h"
#include "xbase/transform.h"

static void BM_StrWholeNumber(benchmark::State& state) {
  double n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(xb::format_number(n, 5, 0));
    n = n < 99999 ? n + 1 : 0;
  }
}
BENCHMARK(BM_StrWholeNumber);

static void BM_StrAmount(benchmark::State& state) {
  double n = 0.005;
  for (auto _ : state) {
    benchmark::DoNotOptimize(xb::format_number(n, 15, 2));
    n += 1.37;
  }
}
BENCHMARK(BM_StrAmount);

static void BM_TransformAmount(benchmark::State& state) {
  double n = -1234567.891;
  for (auto _ : state) {
    benchmark::DoNotOptimize(xb::transform_value(xb::Value::num(n), "@( 9,999,999,999,999.99"));
    n += 1.37;
  }
}
BENCHMARK(BM_TransformAmount);
