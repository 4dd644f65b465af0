// Table engine figures for a table of a million records with two tags
// (a character code and a numeric amount): appends per second with index
// maintenance, random seeks, ordered skips, a full reindex (with the
// rebuilt bag's size against its keys' packed size), both tags built anew
// and a filtered scan, with the table open exclusively and (the "Shared"
// figures) shared. rss_mb is the process's resident memory after the
// figure, so a scan that grew the page cache with the table would show.
// Set ZQ_BENCH_ROWS to try another size. KeyThroughHook* evaluate a
// compiled key or filter against the current record of a small open table,
// so the figure is the evaluator's field reads through the engine's hook.
// Reports only; never fails.
#include <stdexcept>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <random>
#include <string>

#include "dbf/cdx_build.h"
#include "dbf/engine.h"
#include "dbf/key_codec.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/runtime.h"

namespace {

// Read once: the timed loops ask for it on every pass.
uint32_t rows() {
  static const uint32_t n = [] {
    const char* e = std::getenv("ZQ_BENCH_ROWS");
    return e ? static_cast<uint32_t>(std::strtoul(e, nullptr, 10)) : 1000000u;
  }();
  return n;
}

std::string code_of(uint32_t i) {
  char b[16];
  std::snprintf(b, sizeof b, "%010u", (i * 2654435761u) % 1000000007u);
  return b;
}

// Builds the table once per process: records written straight through the
// table layer, then the two tags, built as the program builds its own (for
// the records not deleted).
struct BigTable {
  std::string dir, dbf, cdx;
  BigTable() {
    xb::init_runtime();
    dbf::init_engine();
    dir = std::filesystem::temp_directory_path() / ("zq-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    dbf = dir + "/big.dbf";
    cdx = dir + "/big.cdx";
    dbf::Table::create(dbf, {{"CODIGO", 'C', 10, 0, 0}, {"MONTO", 'N', 12, 2, 0}, {"GRUPO", 'N', 2, 0, 0}});
    {
      auto t = dbf::Table::open(dbf, false, false);
      std::string rec = t->blank_record();
      const auto& f = t->fields();
      for (uint32_t i = 1; i <= rows(); ++i) {
        dbf::encode_field(f[0], rec.data(), xb::Value::str(code_of(i)));
        dbf::encode_field(f[1], rec.data(), xb::Value::num((i % 100000) * 1.25, 12, 2));
        dbf::encode_field(f[2], rec.data(), xb::Value::num(i % 50, 2, 0));
        t->append(rec);
        t->unlock_all();
      }
    }
    dbf::OpenOptions opt;
    opt.shared = false;
    dbf::WorkArea& a = dbf::workareas().open(dbf, "BIG", opt);
    a.order_create(cdx, "CODIGO", "CODIGO", "!DELETED()", false);
    a.order_create(cdx, "MONTO", "MONTO", "!DELETED()", false);
  }
  void reopen_exclusive() {
    dbf::OpenOptions opt;
    opt.shared = false;
    dbf::WorkArea& a = dbf::workareas().open(dbf, "BIG", opt);
    a.order_list_add(cdx);
  }
  ~BigTable() {
    dbf::workareas().close_all();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  dbf::WorkArea& area() { return *dbf::workareas().area(dbf::workareas().find_alias("BIG")); }
  // The table reopened in the other mode when it is not open in this one.
  dbf::WorkArea& area(bool shared) {
    dbf::WorkArea& a = area();
    if (a.table().shared() == shared) return a;
    dbf::workareas().close(a.number());
    dbf::OpenOptions opt;
    opt.shared = shared;
    dbf::WorkArea& b = dbf::workareas().open(dbf, "BIG", opt);
    b.order_list_add(cdx);
    return b;
  }
};

BigTable& big() {
  static BigTable b;
  return b;
}

double rss_mb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

void random_seeks(benchmark::State& state, dbf::WorkArea& a) {
  a.set_order(a.order_number("CODIGO"));
  std::mt19937 rng(1);
  for (auto _ : state) {
    uint32_t i = 1 + rng() % rows();
    benchmark::DoNotOptimize(a.seek(xb::Value::str(code_of(i)), false));
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["rss_mb"] = rss_mb();
}

// A seek that then reads a field of the record found.
void random_seeks_reading(benchmark::State& state, dbf::WorkArea& a) {
  a.set_order(a.order_number("CODIGO"));
  std::mt19937 rng(1);
  for (auto _ : state) {
    uint32_t i = 1 + rng() % rows();
    a.seek(xb::Value::str(code_of(i)), false);
    benchmark::DoNotOptimize(a.get(1));
  }
  state.SetItemsProcessed(state.iterations());
}

void ordered_skips(benchmark::State& state, dbf::WorkArea& a) {
  a.set_order(a.order_number("MONTO"));
  a.go_top();
  for (auto _ : state) {
    a.skip(1);
    if (a.eof()) a.go_top();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["rss_mb"] = rss_mb();
}

void filtered_scan(benchmark::State& state, dbf::WorkArea& a) {
  a.set_order(0);
  a.set_filter(xb::compile_block("GRUPO = 7"), "GRUPO = 7");
  for (auto _ : state) {
    long n = 0;
    for (a.go_top(); !a.eof(); a.skip(1)) ++n;
    benchmark::DoNotOptimize(n);
  }
  a.clear_filter();
  state.counters["rss_mb"] = rss_mb();
}

// The append figures run a fixed count: the tags are built with full
// leaves, so the first appends split nearly every leaf they land in and a
// count left to the library would change the figure with the machine's load.
constexpr int kAppends = 100000;

// Appends as a program makes them: append a blank record, put the fields;
// the next append (or an unlock) writes the record and its keys. A commit
// (and so a sync) per `commit_every` appends, inside the timed loop. The
// append figures are on the wall clock: a sync's wait for the disk is part
// of an append's cost, as the program's user sees it.
void append_like_a_program(benchmark::State& state, dbf::WorkArea& a, uint32_t& i, uint32_t commit_every = 1000) {
  uint32_t since_commit = 0;
  for (auto _ : state) {
    ++i;
    if (!a.append_blank()) throw std::runtime_error("a.append_blank(): sin registro nuevo");
    a.put(0, xb::Value::str(code_of(i)));
    a.put(1, xb::Value::num(i * 0.5, 12, 2));
    if (++since_commit == commit_every) {
      a.commit();
      since_commit = 0;
    }
  }
  a.commit();
  state.SetItemsProcessed(state.iterations());
}

void BM_AppendWithTwoTags(benchmark::State& state) {
  uint32_t i = rows() + 1000000000u;
  append_like_a_program(state, big().area(), i);
}
BENCHMARK(BM_AppendWithTwoTags)->Iterations(kAppends)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The appends of a posting run: one commit, at the end, as the shared
// writers' figure syncs once when each writer closes. The engine's own
// work, without the disk's wait every thousand appends.
void BM_AppendWithTwoTagsOneCommit(benchmark::State& state) {
  uint32_t i = rows() + 1500000000u;
  append_like_a_program(state, big().area(), i, kAppends);
}
BENCHMARK(BM_AppendWithTwoTagsOneCommit)->Iterations(kAppends)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The big table closed and opened again shared, ordered by its first tag.
dbf::WorkArea& reopen_shared(BigTable& b) {
  dbf::workareas().close_all();
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& a = dbf::workareas().open(b.dbf, "BIG", opt);
  a.order_list_add(b.cdx);
  a.set_order(1);
  return a;
}

// The same table opened shared by this one process: every append takes and
// gives back the locks other terminals would wait on.
void BM_AppendWithTwoTagsShared(benchmark::State& state) {
  BigTable& b = big();
  dbf::WorkArea& a = reopen_shared(b);
  uint32_t i = rows() + 2000000000u;
  append_like_a_program(state, a, i);
  dbf::workareas().close_all();
  b.reopen_exclusive();
}
BENCHMARK(BM_AppendWithTwoTagsShared)->Iterations(kAppends)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same shared table under the file lock, as posting takes it: appends
// are held back and written, with their keys, when the lock goes (every
// 1,000 appends here).
void BM_AppendWithTwoTagsSharedFileLocked(benchmark::State& state) {
  BigTable& b = big();
  dbf::WorkArea& a = reopen_shared(b);
  uint32_t i = rows() + 2500000000u;
  uint32_t since_unlock = 0;
  if (!a.lock_file()) state.SkipWithError("lock_file");
  for (auto _ : state) {
    ++i;
    if (!a.append_blank(false)) throw std::runtime_error("a.append_blank(false): sin registro nuevo");
    a.put(0, xb::Value::str(code_of(i)));
    a.put(1, xb::Value::num(i * 0.5, 12, 2));
    if (++since_unlock == 1000) {
      a.unlock_all();
      if (!a.lock_file()) throw std::runtime_error("a.lock_file(): sin bloqueo");
      since_unlock = 0;
    }
  }
  a.unlock_all();
  state.SetItemsProcessed(state.iterations());
  dbf::workareas().close_all();
  b.reopen_exclusive();
}
BENCHMARK(BM_AppendWithTwoTagsSharedFileLocked)->Iterations(kAppends)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The former figure: a commit (and so a sync) after every append.
void BM_AppendCommitEach(benchmark::State& state) {
  dbf::WorkArea& a = big().area();
  uint32_t i = rows() + 3000000000u;
  for (auto _ : state) {
    ++i;
    if (!a.append_blank()) throw std::runtime_error("a.append_blank(): sin registro nuevo");
    a.put(0, xb::Value::str(code_of(i)));
    a.put(1, xb::Value::num(i * 0.5, 12, 2));
    a.commit();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendCommitEach)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RandomSeek(benchmark::State& state) { random_seeks(state, big().area(false)); }
BENCHMARK(BM_RandomSeek)->Unit(benchmark::kMicrosecond);

void BM_SeekAndRead(benchmark::State& state) { random_seeks_reading(state, big().area(false)); }
BENCHMARK(BM_SeekAndRead)->Unit(benchmark::kMicrosecond);

void BM_OrderedSkip(benchmark::State& state) { ordered_skips(state, big().area(false)); }
BENCHMARK(BM_OrderedSkip)->Unit(benchmark::kMicrosecond);

void BM_Reindex(benchmark::State& state) {
  dbf::WorkArea& a = big().area();
  for (auto _ : state) a.reindex();
  // The rebuilt bag against the floor its keys allow: every entry packed as
  // compact leaves pack it, with no page breaks, headers or interior pages.
  std::vector<dbf::TagInfo> tags;
  for (int i = 1; i <= a.order_count(); ++i) tags.push_back(a.order_tag(i)->info());
  std::vector<dbf::KeyRun> runs = dbf::collect_keys(a.table(), tags, {});
  // Also as full leaf pages (each page gives 24 bytes to its header).
  double packed = 0, leaves = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    dbf::sort_keys(runs[i], tags[i].unique);
    const uint64_t bytes = dbf::packed_key_bytes(runs[i], dbf::key_fill_byte(tags[i].key_type));
    packed += static_cast<double>(bytes);
    leaves += static_cast<double>((bytes + 487) / 488 * 512);
  }
  const auto bag = static_cast<double>(std::filesystem::file_size(big().cdx));
  state.counters["bag_MB"] = bag / 1e6;
  state.counters["packed_MB"] = packed / 1e6;
  state.counters["bag/packed"] = bag / packed;
  state.counters["bag/leaves"] = bag / leaves;
}
BENCHMARK(BM_Reindex)->Unit(benchmark::kMillisecond)->Iterations(1);

// Both tags built again into a bag of their own (ORDCREATE), then the area
// goes back to its own bag.
void BM_OrderCreate(benchmark::State& state) {
  dbf::WorkArea& a = big().area();
  const std::string bag = big().dir + "/nuevo.cdx";
  for (auto _ : state) {
    a.order_create(bag, "CODIGO", "CODIGO", "", false);
    a.order_create(bag, "MONTO", "MONTO", "", false);
  }
  a.order_list_clear();
  a.order_list_add(big().cdx);
}
BENCHMARK(BM_OrderCreate)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FilteredScan(benchmark::State& state) { filtered_scan(state, big().area(false)); }
BENCHMARK(BM_FilteredScan)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RandomSeekShared(benchmark::State& state) { random_seeks(state, big().area(true)); }
BENCHMARK(BM_RandomSeekShared)->Unit(benchmark::kMicrosecond);

void BM_SeekAndReadShared(benchmark::State& state) { random_seeks_reading(state, big().area(true)); }
BENCHMARK(BM_SeekAndReadShared)->Unit(benchmark::kMicrosecond);

// A small table of a few fields open in its own area, positioned on its
// first record; the big table is not built for these figures.
struct KeyTable {
  std::string dir;
  KeyTable() {
    xb::init_runtime();
    dbf::init_engine();
    dir = std::filesystem::temp_directory_path() / ("zq-bench-keys-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/keys.dbf";
    dbf::Table::create(file, {{"NOMBRE", 'C', 30, 0, 0},
                              {"IMPORTE", 'N', 12, 2, 0},
                              {"GRUPO", 'N', 2, 0, 0},
                              {"CODIGO", 'C', 10, 0, 0},
                              {"FECHA", 'D', 8, 0, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = false;
    dbf::WorkArea& a = dbf::workareas().open(file, "KEYS", opt);
    if (!a.append_blank()) throw std::runtime_error("a.append_blank(): sin registro nuevo");
    a.put(3, xb::Value::str("A000012345"));
    a.put(4, xb::Value::date(xb::ymd_to_day(2024, 5, 17)));
    a.put(2, xb::Value::num(7, 2, 0));
    a.flush_record();
    a.go_top();
  }
  ~KeyTable() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void key_through_hook(benchmark::State& state, const char* key) {
  static KeyTable table;
  dbf::workareas().select(dbf::workareas().find_alias("KEYS"));
  xb::BlockPtr block = xb::compile_block(key);
  xb::Args none;
  for (auto _ : state) benchmark::DoNotOptimize(block->call(none));
  state.SetItemsProcessed(state.iterations());
}

void BM_KeyThroughHookCodigoDtos(benchmark::State& s) { key_through_hook(s, "CODIGO+DTOS(FECHA)"); }
BENCHMARK(BM_KeyThroughHookCodigoDtos);
void BM_KeyThroughHookFilter(benchmark::State& s) { key_through_hook(s, "GRUPO = 7"); }
BENCHMARK(BM_KeyThroughHookFilter);
void BM_KeyThroughHookAlias(benchmark::State& s) { key_through_hook(s, "KEYS->CODIGO+DTOS(KEYS->FECHA)"); }
BENCHMARK(BM_KeyThroughHookAlias);

void BM_OrderedSkipShared(benchmark::State& state) { ordered_skips(state, big().area(true)); }
BENCHMARK(BM_OrderedSkipShared)->Unit(benchmark::kMicrosecond);

void BM_FilteredScanShared(benchmark::State& state) { filtered_scan(state, big().area(true)); }
BENCHMARK(BM_FilteredScanShared)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
