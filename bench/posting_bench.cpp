// Posting 100,000 pending lines (25,000 balanced vouchers of 4 lines) on a
// chart whose accounts are four levels deep ("3.2.15.10"): the CPU time of
// one ZQCON43 run, the company built beforehand outside the timing.
#include <stdexcept>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_start.h"
#include "accounting/accounting.h"
#include "common/common.h"
#include "data/data.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/scripted_user.h"
#include "shared_start/shared_start.h"
#include "ui/ui.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

// ZQ_BENCH_VOUCHERS sets a smaller run for profiling.
const int kVouchers = std::getenv("ZQ_BENCH_VOUCHERS") ? std::atoi(std::getenv("ZQ_BENCH_VOUCHERS")) : 25000;

// Selects area 0 before opening, and the alias is "B" followed by the number of the area then
// selected, so callers never name an alias and keep the returned reference instead.
dbf::WorkArea& open_new(const std::string& file) {
  dbf::workareas().select(0);
  return dbf::workareas().open(file, "B" + std::to_string(dbf::workareas().selected()), {true, false, false});
}

// Looks up the field's index by name on every call.
void put(dbf::WorkArea& w, const char* f, const Value& v) { w.put(w.field_index(f), v); }

// The chart: classes 1-5, groups 1-4, sub-groups 05-25, accounts 05-25.
std::vector<std::string> make_company() {
  // The folder is relative to the current folder, so the caller must have moved into the scratch
  // folder first, as the benchmark does before calling.
  fs::create_directory("EMP");
  dbf::Table::create("EMP/ZQMAE.DBF", {{"APLICA", 'C', 1, 0, 0}, {"CODIGO", 'C', 20, 0, 0}, {"APU_DAA", 'N', 5, 0, 0}});
  // Balances, one record per chart code; the master's APU_DAA field holds the record number of its
  // code's balance.
  dbf::Table::create("EMP/ZQDAACON.01", {{"ID", 'C', 20, 0, 0},
                                         {"SALDO_ANT", 'N', 18, 2, 0},
                                         {"DEBITOS", 'N', 18, 2, 0},
                                         {"CREDITOS", 'N', 18, 2, 0},
                                         {"FECHA_AL", 'D', 8, 0, 0}});
  // `codes` gets every level of the chart (5 classes + 20 groups + 100 sub-groups + 500 accounts =
  // 625), and `leaves` only the 500 four-level accounts that pending lines post to.
  std::vector<std::string> codes, leaves;
  char c[32];
  for (int a = 1; a <= 5; ++a) {
    std::snprintf(c, sizeof c, "%d.", a);
    codes.push_back(c);
    for (int b = 1; b <= 4; ++b) {
      std::snprintf(c, sizeof c, "%d.%d.", a, b);
      codes.push_back(c);
      // The step of 5 gives five sub-groups, 05 to 25, zero-padded by %02d.
      for (int s = 5; s <= 25; s += 5) {
        std::snprintf(c, sizeof c, "%d.%d.%02d.", a, b, s);
        codes.push_back(c);
        for (int l = 5; l <= 25; l += 5) {
          std::snprintf(c, sizeof c, "%d.%d.%02d.%02d", a, b, s, l);
          codes.push_back(c);
          leaves.push_back(c);
        }
      }
    }
  }
  dbf::WorkArea& m = open_new("EMP/ZQMAE.DBF");
  // The tag is made on the still empty master, before any code is appended.
  m.order_create(fs::absolute("EMP/ZQMAEX1.CDX").string(), "APLICA", "APLICA+CODIGO", "", false);
  dbf::WorkArea& d = open_new("EMP/ZQDAACON.01");
  // Each balance record is appended and committed before its master record, so d.recno() is that
  // balance's record number when it is stored in APU_DAA.
  for (const auto& code : codes) {
    if (!d.append_blank()) throw std::runtime_error("d.append_blank(): sin registro nuevo");
    put(d, "ID", Value::str(code));
    d.commit();
    if (!m.append_blank()) throw std::runtime_error("m.append_blank(): sin registro nuevo");
    put(m, "APLICA", Value::str(" "));
    put(m, "CODIGO", Value::str(code));
    put(m, "APU_DAA", Value::num(d.recno(), 5, 0));
    m.commit();
  }
  dbf::workareas().close_all();
  return leaves;
}

void make_pending(const std::vector<std::string>& leaves) {
  dbf::Table::create("EMP/ZQPDTCON.DBF",
                     {{"CODIGO", 'C', 20, 0, 0}, {"TIPO_COMP", 'C', 2, 0, 0}, {"COMPROBA", 'C', 8, 0, 0},
                      {"FECHA_COM", 'D', 8, 0, 0}, {"TIPO", 'C', 2, 0, 0}, {"NUMERO", 'C', 8, 0, 0},
                      {"CTA_DIR", 'C', 5, 0, 0}, {"DETALLE", 'C', 35, 0, 0}, {"MONTO", 'N', 18, 2, 0},
                      {"VENCE", 'D', 8, 0, 0}, {"APLICA", 'C', 1, 0, 0}, {"TF", 'C', 2, 0, 0},
                      {"DPTO", 'C', 3, 0, 0}});
  dbf::WorkArea& p = open_new("EMP/ZQPDTCON.DBF");
  const int32_t day = xb::ymd_to_day(2026, 1, 15);
  char number[16];
  for (int v = 0; v < kVouchers; ++v) {
    // Voucher numbers start at 1, zero-padded to eight digits: v=0 gives "00000001".
    std::snprintf(number, sizeof number, "%08d", v + 1);
    // The four amounts sum to zero (100.25 + 50.10 = 150.35 = 75.30 + 75.05), so every voucher is
    // balanced.
    const double amounts[4] = {100.25, 50.10, -75.30, -75.05};
    for (int i = 0; i < 4; ++i) {
      if (!p.append_blank()) throw std::runtime_error("p.append_blank(): sin registro nuevo");
      // Spreads lines over the accounts: for v=0, i=1 the index is 131, so leaves[131]; v*7 stays
      // within int for 25,000 vouchers.
      put(p, "CODIGO", Value::str(leaves[static_cast<size_t>(v * 7 + i * 131) % leaves.size()]));
      put(p, "TIPO_COMP", Value::str("NT"));
      put(p, "COMPROBA", Value::str(number));
      put(p, "FECHA_COM", Value::date(day));
      put(p, "MONTO", Value::num(amounts[i], 18, 2));
      put(p, "APLICA", Value::str(" "));
      put(p, "DPTO", Value::str("CON"));
      p.commit();
    }
  }
  dbf::workareas().close_all();
}

void BM_PostPendingJournal(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    char tmpl[] = "/tmp/zqpostbench-XXXXXX";
    // A fresh folder on every iteration, so each run posts into a company with no journal yet.
    const std::string folder = ::mkdtemp(tmpl);
    const fs::path old = fs::current_path();
    fs::current_path(folder);
    // make_company runs first because the pending lines need its list of leaf accounts.
    make_pending(make_company());
    xb::declare_public("G_CAMINO", Value::str("EMP\\"), true);
    xb::declare_public("G_PERIODO", Value::str("01"), true);
    xb::declare_public("G_FECHAINI", Value::date(xb::ymd_to_day(2026, 1, 1)), true);
    xb::declare_public("G_APL", Value::str("CON"), true);
    xb::declare_public("NETER", Value::logical(false), true);
    xb::declare_public("LYAMANAUTO", Value::logical(true), true);
    xb::declare_public("MODO", Value::integer(1), true);
    // The block accepts a date only in G_FECHAINI's year and, unless the period is "00" or "13",
    // in the period's month: 15 Jan 2026 with period "01" passes, since STRZERO(1, 2) is "01".
    xb::eval("PUBLIC _VALMES := {|dFec| VALTYPE(dFec) == \"D\" .AND. YEAR(dFec) == YEAR(G_FECHAINI) .AND. "
             "(G_PERIODO $ \"00,13\" .OR. STRZERO(MONTH(dFec), 2) == G_PERIODO)}");
    dbf::workareas().select(0);
    // Order 1 is the APLICA tag over APLICA+CODIGO built in make_company.
    dbf::WorkArea& m = dbf::workareas().open("EMP/ZQMAE.DBF", "MAESTRO", {true, true, false});
    m.order_list_add(fs::absolute("EMP/ZQMAEX1.CDX").string());
    m.set_order(1);
    state.ResumeTiming();

    // The only timed step.
    xb::call_function("ZQCON43");

    state.PauseTiming();
    dbf::workareas().close_all();
    dbf::workareas().select(0);
    // Reopens the posted journal to count its records after ZQCON43 has closed nothing left open.
    const uint32_t journal = dbf::workareas().open("EMP/ZQTRACON.01", "J", {true, true, true}).record_count();
    dbf::workareas().close_all();
    // Every pending line should give one journal line: 4 × 25,000 = 100,000 by default.
    if (journal != 4u * kVouchers) state.SkipWithError("not every line was posted");
    state.counters["lines"] = journal;
    fs::current_path(old);
    fs::remove_all(folder);
    state.ResumeTiming();
  }
}
// One iteration, since each builds and posts a whole company.
BENCHMARK(BM_PostPendingJournal)->Iterations(1)->Unit(benchmark::kMillisecond);

// The routines by name, as the program registers them; message windows are
// closed unanswered (a benchmark has no user).
struct Setup {
  // Runs as a global before the benchmarks, so ZQCON43 is registered when call_function looks it
  // up by name.
  Setup() {
    bench::start_screens_and_data();
    accounting::init_accounting();
    kit::set_unattended_handler([](const std::string& d) { std::fprintf(stderr, "%s\n", d.c_str()); });
  }
} setup;

}  // namespace
