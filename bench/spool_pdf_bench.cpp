// A spool file of 1,000 pages (60 lines each, pitch codes, a frame and a
// form feed per page) drawn to a PDF file through the viewer's pages.
// Counter "pages_per_second" (the goal is 20 or more). Set ZQ_BENCH_PAGES to
// try another length. Reports only; never fails.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/app.h"
#include "reports/viewer/spool_pages.h"
#include "reports/viewer/spool_printing.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace {

int pages() {
  const char* e = std::getenv("ZQ_BENCH_PAGES");
  return e ? std::atoi(e) : 1000;
}

std::string make_spool(const std::filesystem::path& dir, int count) {
  const std::string file = (dir / "spool.txt").string();
  std::ofstream out(file, std::ios::binary);
  for (int p = 1; p <= count; ++p) {
    out << "\x1BM\x0F" << "EMPRESA DE PRUEBA S.A.   LIBRO MAYOR Y BALANCES        P\xE1gina " << p << "\r\n";
    out << "\xDA" << std::string(130, '\xC4') << "\xBF\r\n";
    for (int l = 1; l <= 56; ++l)
      out << "\xB3 1105" << (10 + l) << "  Caja general n\xFAmero " << l << "   " << std::string(40, ' ') << "1.234.567,00"
          << "   " << "\x1B" "E" << "7.654.321,00" << "\x1B" "F" << std::string(35, ' ') << "\xB3\r\n";
    out << "\xC0" << std::string(130, '\xC4') << "\xD9\r\n\x12\f";
  }
  return file;
}

void BM_SpoolToPdf(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  kit::ensure_app();
  xb::init_runtime();
  xb::declare_public("ACODIGOS",
                     xb::eval("{{'CHR(27)+CHR(80)','FNT'},{'CHR(27)+CHR(77)','FNT'},{'CHR(27)+CHR(69)','AT1'},"
                              "{'CHR(27)+CHR(70)','AT0'},{'CHR(13)+CHR(10)','CNT'},{'CHR(15)','FNT'},"
                              "{'CHR(18)','FNT'},{'CHR(14)','FNT'},{'CHR(20)','FNT'},{'CHR(12)','CNT'}}"),
                     true);
  const auto dir = std::filesystem::temp_directory_path() / "zq_spool_bench";
  std::filesystem::create_directories(dir);
  const int count = pages();
  const std::string spool = make_spool(dir, count);
  const std::string pdf = (dir / "spool.pdf").string();
  for (auto _ : state) viewer::write_spool_pdf(spool, viewer::layout_for_width(137), pdf);
  state.counters["pages_per_second"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SpoolToPdf)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
