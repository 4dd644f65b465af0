// Index bag figures on one tag of a million entries: random inserts with
// the bag lock taken per insert, a full build from sorted entries, random
// seeks and ordered skips. Reports only.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "dbf/index_bag.h"
#include "dbf/key_codec.h"

namespace {

constexpr uint32_t kEntries = 1000000;

std::string bench_path(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

std::string key_of(uint32_t r) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%010u", static_cast<unsigned>((r * 2654435761u) % 1000000007u));
  return buf;
}

const dbf::TagInfo kTag{"CODE", "CODIGO", "!Deleted()", 'C', 10, false, false};

void BM_BuildSorted(benchmark::State& state) {
  std::vector<dbf::Entry> v;
  for (uint32_t r = 1; r <= kEntries; ++r) v.push_back({key_of(r), r});
  std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.key < b.key; });
  std::string path = bench_path("zq_bench_build.cdx");
  for (auto _ : state) {
    std::filesystem::remove(path);
    auto bag = dbf::open_index_bag(path, false, true);
    bag->create_tag(kTag, v);
  }
  state.counters["entries/s"] = benchmark::Counter(static_cast<double>(kEntries) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildSorted)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RandomInserts(benchmark::State& state) {
  std::string path = bench_path("zq_bench_insert.cdx");
  std::filesystem::remove(path);
  auto bag = dbf::open_index_bag(path, false, true);
  dbf::Tag* t = bag->create_tag(kTag, {});
  uint32_t r = 0;
  for (auto _ : state) {
    ++r;
    t->insert({key_of(r), r});
  }
  state.counters["inserts/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RandomInserts)->Iterations(kEntries);

// One record's keys into two tags, each call on its own or both under one
// hold (one lock, one write of the changed pages).
void BM_RecordInsertsTwoTags(benchmark::State& state) {
  std::string path = bench_path("zq_bench_record.cdx");
  std::filesystem::remove(path);
  auto bag = dbf::open_index_bag(path, false, true);
  dbf::Tag* code = bag->create_tag(kTag, {});
  dbf::Tag* amount = bag->create_tag({"AMOUNT", "SALDO", "", 'N', 8, false, false}, {});
  bool held = state.range(0) == 1;
  uint32_t r = 0;
  for (auto _ : state) {
    ++r;
    auto h = held ? bag->hold(true) : nullptr;
    code->insert({key_of(r), r});
    amount->insert({dbf::encode_key(xb::Value::num(r % 1000), 'N', 8), r});
    if (h) h->commit();
  }
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordInsertsTwoTags)->Arg(0)->Arg(1)->Iterations(200000);

void BM_SeeksAndSkips(benchmark::State& state) {
  std::string path = bench_path("zq_bench_build.cdx");
  auto bag = dbf::open_index_bag(path, false, true);
  dbf::Tag* t = bag->tag("CODE");
  if (!t) {
    state.SkipWithError("run BM_BuildSorted first");
    return;
  }
  std::mt19937 rng(1);
  bool seeks = state.range(0) == 0;
  auto cur = t->first();
  for (auto _ : state) {
    if (seeks) {
      benchmark::DoNotOptimize(t->seek(key_of(1 + rng() % kEntries).substr(0, 7)));
    } else {
      cur = t->after(*cur);
      if (!cur) cur = t->first();
    }
  }
  state.counters[seeks ? "seeks/s" : "skips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SeeksAndSkips)->Arg(0)->Arg(1)->Iterations(200000);

}  // namespace
