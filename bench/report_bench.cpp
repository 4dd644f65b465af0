// A text report of 100,000 records written to its spool file: the CPU time
// of one ZQCUERPO run over a chart-like table, with parts that print one
// line a record (code and name) and a page header, as report options do.
// The table is built beforehand outside the timing; the figure to read is
// records/s.
#include <stdexcept>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_start.h"
#include "common/common.h"
#include "data/data.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/scripted_user.h"
#include "reports/runner/reports.h"
#include "runner/script_runner.h"
#include "shared_start/shared_start.h"
#include "shell/shell_functions.h"
#include "ui/ui.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/output_streams.h"
#include "xbase/runtime.h"
#include "xbase/std_files.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

// ZQ_BENCH_RECORDS sets a smaller run for profiling.
const int kRecords = std::getenv("ZQ_BENCH_RECORDS") ? std::atoi(std::getenv("ZQ_BENCH_RECORDS")) : 100000;

void make_table() {
  fs::create_directory("PRUEBA");
  dbf::Table::create("PRUEBA/CHART.DBF", {{"APLICA", 'C', 1, 0, 0}, {"CODIGO", 'C', 20, 0, 0}, {"NOMBRE", 'C', 40, 0, 0}});
  dbf::WorkArea& w = dbf::workareas().open("PRUEBA/CHART.DBF", "MAESTRO", {true, false, false});
  char code[32];
  for (int i = 0; i < kRecords; ++i) {
    std::snprintf(code, sizeof code, "%d.%d.%02d.%05d", i % 5 + 1, i % 4 + 1, i % 25, i);
    if (!w.append_blank()) throw std::runtime_error("w.append_blank(): sin registro nuevo");
    w.put(w.field_index("APLICA"), Value::str(" "));
    w.put(w.field_index("CODIGO"), Value::str(code));
    w.put(w.field_index("NOMBRE"), Value::str(std::string("CUENTA NUMERO ") + code));
  }
  w.commit();
  dbf::workareas().close_all();
  xb::write_whole_file("PRUEBA/ZQINFOR",
                       "SAL_ := \"\"\r\nDISCO := .T.\r\nIMPRE := .T.\r\nSAL_DSK := \"PRUEBA\\spool.txt\"\r\n"
                       "B_TXT := SAL_DSK\r\nLCANCSELE := .F.\r\n");
}

void report_variables() {
  auto pub = [](const char* n, Value v) { xb::declare_public(n, std::move(v), true); };
  for (const char* n : {"SI_TOTALD", "USAR_ARC", "LPTOVTA", "LCANCSELE", "SALIR", "RGO_FECHA", "POR_IMAGEN", "NO_SALIR",
                        "DISCO", "IMPRE", "ZQ_RANGO"})
    pub(n, Value::logical(false));
  pub("SI_TOTALF", Value::logical(true));
  for (const char* n : {"SUBTIT1", "SUBTIT2", "SUBTITULO", "CRITERIO", "SAL_DSK", "B_TXT", "SAL_ARC", "ENCABEZADO",
                        "CONFORME", "SEGUIR", "PREFIJO", "SAL_"})
    pub(n, Value::str(""));
  for (const char* n : {"PAG", "CONTLIN", "MAXLIN", "CLAVPASS", "N_MENU"}) pub(n, Value::integer(0));
  pub("TITULO", Value::str("CATALOGO DE CUENTAS"));
  pub("CONDICION", Value::str(" CODIGO<=FINAL "));
  pub("FINAL", Value::str(std::string(1, static_cast<char>(0xFE))));
  pub("XTEMP", Value::str("BEN"));
  pub("ANCHO", Value::integer(80));
  pub("G_APL", Value::str("CON"));
  pub("OPCION", Value::integer(1));
  pub("SAL_CRI", Value::str(".T." + std::string(247, ' ')));
  pub("G_CAMINO", Value::str("PRUEBA\\"));
  pub("USER", Value::str(""));
}

void BM_ReportToSpoolFile(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    char tmpl[] = "/tmp/zqreportbench-XXXXXX";
    const std::string folder = ::mkdtemp(tmpl);
    const fs::path old = fs::current_path();
    fs::current_path(folder);
    make_table();
    report_variables();
    dbf::workareas().open("PRUEBA/CHART.DBF", "MAESTRO", {true, true, false}).go_top();
    state.ResumeTiming();
    xb::call_function("ZQCUERPO");
    state.PauseTiming();
    std::string spool;
    xb::read_whole_file("PRUEBA/spool.txt", spool);
    size_t lines = 0;
    for (size_t p = spool.find("CUENTA NUMERO"); p != std::string::npos; p = spool.find("CUENTA NUMERO", p + 1)) ++lines;
    if (lines != static_cast<size_t>(kRecords)) state.SkipWithError("not every record was printed");
    state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsRate);
    state.counters["spool_MB"] = static_cast<double>(spool.size()) / 1e6;
    dbf::workareas().close_all();
    fs::current_path(old);
    fs::remove_all(folder);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReportToSpoolFile)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The routines by name, as the program registers them, and the report's
// parts; message windows are closed unanswered (a benchmark has no user).
struct Setup {
  Setup() {
    bench::start_screens_and_data();
    shell::register_shell_functions();
    runner::init_scripts();
    reports::init_reports();
    kit::set_unattended_handler([](const std::string& d) { std::fprintf(stderr, "%s\n", d.c_str()); });
    const xb::BlockPtr line = xb::compile_block("CODIGO + \" \" + NOMBRE");
    xb::register_functions({
        {"ZQHBEN", [](xb::Args&) {
           xb::qout(xb::get_var("TITULO").s());
           xb::qout(std::string(80, '-'));
           xb::set_var("CONTLIN", Value::integer(static_cast<long long>(xb::get_var("CONTLIN").n()) + 2));
           return Value();
         }},
        {"ZQDBEN", [line](xb::Args&) {
           xb::Args none;
           xb::qout(line->call(none).s());
           xb::set_var("CONTLIN", Value::integer(static_cast<long long>(xb::get_var("CONTLIN").n()) + 1));
           return Value();
         }},
        {"ZQFBEN", [](xb::Args&) {
           xb::qout("FIN");
           return Value();
         }},
        {"PRINTLEAME", [](xb::Args&) { return Value(); }},
    });
  }
} setup;

}  // namespace
