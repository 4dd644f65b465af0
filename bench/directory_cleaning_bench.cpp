// The directory's cleaning pass (cleaned document numbers, the check digit
// of legal persons' tax numbers) over 100,000 third parties, each record
// taken under its lock as on a shared directory; the aim is well under 10 s.
// Every iteration starts from numbers that all need rewriting.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cards/directory_cleaning.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"

namespace {

constexpr int kRecords = 100000;

void BM_CleanDirectoryOf100000(benchmark::State& state) {
  char tmpl[] = "/tmp/zqdirbench-XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  xb::init_runtime();
  dbf::init_engine();
  const std::string file = dir + "/zqdir.dbf";
  dbf::Table::create(file, {{"CLAVE", 'C', 5, 0, 0},
                            {"NOMBRE", 'C', 40, 0, 0},
                            {"DIREC4", 'C', 15, 0, 0},
                            {"TP_P", 'C', 1, 0, 0},
                            {"ESTR_NOMB", 'C', 4, 0, 0},
                            {"TP_N", 'C', 2, 0, 0}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.shared = false;
  dbf::WorkArea& filled = dbf::workareas().open(file, "DIREC", opt);
  for (int n = 0; n < kRecords; ++n) {
    if (!filled.append_blank()) std::abort();
    filled.put(0, xb::Value::str(std::to_string(10000 + n % 90000)));
    filled.put(1, xb::Value::str("TERCERO " + std::to_string(n)));
    filled.put(3, xb::Value::str(n % 3 == 0 ? "N" : "J"));
    filled.put(4, xb::Value::str(n % 3 == 0 ? "1111" : "0000"));
    filled.put(5, xb::Value::str(n % 3 == 0 ? "13" : "31"));
  }
  filled.commit();
  dbf::workareas().close_all();
  opt.shared = true;
  dbf::WorkArea& a = dbf::workareas().open(file, "DIREC", opt);
  for (auto _ : state) {
    state.PauseTiming();
    if (!a.lock_file()) std::abort();
    for (a.go_top(); !a.eof(); a.skip(1)) a.put(2, xb::Value::str("900.123." + std::to_string(100 + a.recno() % 900)));
    a.commit();
    a.unlock_all();
    state.ResumeTiming();
    const cards::CleaningOutcome outcome = cards::clean_directory(a);
    if (outcome.changed != kRecords) state.SkipWithError("not every record was cleaned");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  dbf::workareas().close_all();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CleanDirectoryOf100000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
