// The chart tree with 5,000 accounts (five levels, as a large chart of a
// Colombian company): placing the entries under their groups and building
// the rows (BM_PlaceChart), opening every node (BM_OpenEveryNode), and the
// chart window's tree opened in a dialog and rendered once offscreen
// (BM_OpenToFirstPaint). The aim is under 200 ms to open. Reports only;
// never fails.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "accounting/chart_tree_model.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/tree_view.h"

namespace {

// 5 classes x 10 groups x 10 subgroups x 10 accounts = 5,000 detail
// accounts under 555 groups.
const std::vector<accounting::ChartEntry>& chart() {
  static const std::vector<accounting::ChartEntry> entries = [] {
    std::vector<accounting::ChartEntry> out;
    auto add = [&](const std::string& code, const std::string& name) {
      accounting::ChartEntry e;
      e.code = code;
      e.name = name;
      e.depth = accounting::chart_depth(code);
      e.detail = code.back() != '.';
      out.push_back(e);
    };
    char buf[40];
    for (int c = 1; c <= 5; ++c) {
      add(std::to_string(c) + ".", "CLASE " + std::to_string(c));
      for (int g = 1; g <= 10; ++g) {
        std::snprintf(buf, sizeof buf, "%d.%d.", c, g);
        const std::string group = buf;
        add(group, "GRUPO " + group);
        for (int s = 1; s <= 10; ++s) {
          std::snprintf(buf, sizeof buf, "%s%02d.", group.c_str(), s);
          const std::string sub = buf;
          add(sub, "SUBGRUPO " + sub);
          for (int a = 1; a <= 10; ++a) {
            std::snprintf(buf, sizeof buf, "%s%02d", sub.c_str(), a);
            add(buf, "CUENTA AUXILIAR " + std::string(buf));
          }
        }
      }
    }
    return out;
  }();
  return entries;
}

void BM_PlaceChart(benchmark::State& state) {
  for (auto _ : state) {
    kit::TTreeView tree;
    accounting::place_chart(tree, chart());
    tree.Init();
    benchmark::DoNotOptimize(tree.nCount());
  }
  state.counters["entries"] = static_cast<double>(chart().size());
}
BENCHMARK(BM_PlaceChart)->Unit(benchmark::kMillisecond);

void BM_OpenEveryNode(benchmark::State& state) {
  for (auto _ : state) {
    kit::TTreeView tree;
    accounting::place_chart(tree, chart());
    tree.Init();
    // Each class opened with all it holds, as OpenAll does for the first.
    for (int row = tree.nCount() - 1; row >= 0; --row)
      if (tree.GetLinkAt(row)->GetIndent() == 1) {
        tree.SetCurSel(row);
        tree.Expand(row);
      }
    for (int row = 0; row < tree.nCount(); ++row) tree.Expand(row);
    benchmark::DoNotOptimize(tree.nCount());
    state.counters["rows"] = tree.nCount();
  }
}
BENCHMARK(BM_OpenEveryNode)->Unit(benchmark::kMillisecond);

void BM_OpenToFirstPaint(benchmark::State& state) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  kit::ensure_app();
  const std::string png = (std::filesystem::temp_directory_path() / "chart_tree_bench.png").string();
  for (auto _ : state) {
    kit::TTreeView tree;
    tree.nTreeStyle = kit::kTreeBoxes | kit::kTreeLines;
    tree.SetBitmaps(accounting::chart_bitmaps());
    accounting::place_chart(tree, chart());
    kit::Dialog dlg("ARBOLLIBAUX", "Plan Unico de Cuentas");
    dlg.default_size(1000, 640);
    dlg.tree(101, tree).place(8, 8, 330, 580);
    tree.OpenAll();
    dlg.save_png(png);
    benchmark::DoNotOptimize(tree.nCount());
  }
  std::remove(png.c_str());
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace
