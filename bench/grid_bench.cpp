// Data grid figures over a table of a million records with two tags and a
// scope holding half of it: the first screenful, a jump to the end, a page
// down and up, and the thumb dragged to the middle, each reported with the
// rows the source stood on (counter "rows_read" per step) and how much the
// process's resident memory grew over the steps (counter "rss_growth_mb";
// the table's own build in this process is left out, so the figure should
// not depend on the table's size). BM_OpenToFirstPaint opens the real grid control in a
// dialog over the table and renders it once (offscreen). Set
// ZQ_BENCH_ROWS to try another size. Reports only; never fails.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/grid_rows.h"
#include "kit/work_area_source.h"
#include "xbase/runtime.h"

namespace {

uint32_t rows() {
  const char* e = std::getenv("ZQ_BENCH_ROWS");
  return e ? static_cast<uint32_t>(std::strtoul(e, nullptr, 10)) : 1000000u;
}

constexpr int kScreen = 30;

// Resident memory of the process, in megabytes (0 when unknown).
double rss_mb() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long pages = 0, resident = 0;
  const int got = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  return got == 2 ? static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The table, its tags (GRUPO+CODIGO and NOMBRE) and a scope on the first
// half of the groups, built once per process.
struct GridTable {
  std::string dir;
  int area = 0;
  GridTable() {
    xb::init_runtime();
    dbf::init_engine();
    dir = std::filesystem::temp_directory_path() / ("zq-gridbench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/big.dbf";
    dbf::Table::create(path, {{"CODIGO", 'C', 8, 0, 0}, {"GRUPO", 'C', 1, 0, 0}, {"NOMBRE", 'C', 20, 0, 0}});
    {
      auto t = dbf::Table::open(path, false, false);
      std::string rec = t->blank_record();
      const auto& f = t->fields();
      char code[16];
      for (uint32_t i = 1; i <= rows(); ++i) {
        std::snprintf(code, sizeof code, "%08u", i);
        dbf::encode_field(f[0], rec.data(), xb::Value::str(code));
        dbf::encode_field(f[1], rec.data(), xb::Value::str(i % 2 ? "A" : "B"));
        dbf::encode_field(f[2], rec.data(), xb::Value::str("Nombre " + std::to_string((i * 7919u) % rows())));
        t->append(rec);
        t->unlock_all();
      }
    }
    dbf::OpenOptions opt;
    dbf::WorkArea& a = dbf::workareas().open(path, "BIG", opt);
    // Tags as the program's tables build them: for the records not deleted.
    a.order_create(dir + "/big.cdx", "NOMBRE", "NOMBRE", "!Deleted()", false);
    a.order_create(dir + "/big.cdx", "GRUPO", "GRUPO+CODIGO", "!Deleted()", false);
    a.set_scope(0, xb::Value::str("A"));
    a.set_scope(1, xb::Value::str("A"));
    area = a.number();
  }
  ~GridTable() {
    dbf::workareas().close_all();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

GridTable& table() {
  static GridTable t;
  return t;
}

// Runs `step` on a grid already showing its first screen and reports the
// rows read per step.
template <class Step>
void run(benchmark::State& state, Step step) {
  kit::WorkAreaSource src(table().area);
  std::vector<kit::GridColumn> cols{kit::field_column("CODIGO"), kit::field_column("NOMBRE")};
  kit::GridRows grid(src, cols);
  grid.set_capacity(kScreen);
  grid.top();
  const double rss_before = rss_mb();
  uint64_t read = 0, steps = 0;
  for (auto _ : state) {
    const uint64_t before = src.rows_read();
    step(grid);
    read += src.rows_read() - before;
    ++steps;
    benchmark::DoNotOptimize(grid.rows().size());
  }
  state.counters["rows_read"] = static_cast<double>(read) / static_cast<double>(steps);
  state.counters["length"] = grid.length();
  state.counters["rss_growth_mb"] = rss_mb() - rss_before;
}

void BM_FirstScreen(benchmark::State& s) { run(s, [](kit::GridRows& g) { g.top(); }); }
void BM_JumpToEnd(benchmark::State& s) {
  run(s, [](kit::GridRows& g) {
    g.bottom();
    g.top();
  });
}
void BM_PageDownAndUp(benchmark::State& s) {
  run(s, [](kit::GridRows& g) {
    g.page_down();
    g.page_up();
  });
}
void BM_ThumbToMiddle(benchmark::State& s) {
  run(s, [](kit::GridRows& g) { g.go_position(g.length() / 2); });
}
void BM_ScrollBarPosition(benchmark::State& s) {
  run(s, [](kit::GridRows& g) { benchmark::DoNotOptimize(g.position()); });
}

// The grid control itself: a dialog with the data grid bound to the table,
// laid out and painted once into an image.
void BM_OpenToFirstPaint(benchmark::State& state) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  kit::ensure_app();
  const int area = table().area;
  const std::string png = table().dir + "/grid.png";
  const double rss_before = rss_mb();
  uint64_t read = 0, steps = 0;
  for (auto _ : state) {
    kit::WorkAreaSource src(area);
    kit::Dialog dlg("GRIDBENCH", "Rejilla");
    dlg.set_size(800, 600);
    kit::DataGrid grid = dlg.data_grid(101);
    grid.place(8, 8, 784, 584);
    grid.bind(src).column(kit::field_column("CODIGO")).column(kit::field_column("NOMBRE"));
    benchmark::DoNotOptimize(dlg.save_png(png));
    read += src.rows_read();
    ++steps;
  }
  state.counters["rows_read"] = static_cast<double>(read) / static_cast<double>(steps);
  state.counters["rss_growth_mb"] = rss_mb() - rss_before;
}

BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDownAndUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbToMiddle)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_LogicalLength(benchmark::State& s) {
  run(s, [](kit::GridRows& g) { benchmark::DoNotOptimize(g.length()); });
}
BENCHMARK(BM_LogicalLength)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollBarPosition)->Unit(benchmark::kMillisecond);

}  // namespace
