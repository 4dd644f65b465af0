// The journal entry over a large pending journal: opening it as the entry
// does (pack when alone, shared open, the pending-voucher list) with 3,000
// and 30,000 pending lines, and saving one voucher (GRABAASIENTO, with the
// counter's number) beside 200 and 30,000 pending lines; and typing a
// voucher of 2,000 lines. Each company is
// built beforehand, outside the timing; the pending vouchers have 4 lines.
// For repeatable figures on a loaded machine run it under
// `valgrind --tool=callgrind` with ZQ_BENCH_QUICK=1 (fewer iterations).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench_start.h"
#include "accounting/accounting.h"
#include "accounting/entry_pending.h"
#include "accounting/journal_line.h"
#include "accounting/voucher_buffer.h"
#include "common/common.h"
#include "common/record_image.h"
#include "common/variables.h"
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

const bool kQuick = std::getenv("ZQ_BENCH_QUICK") != nullptr;

dbf::WorkAreas& W() { return dbf::workareas(); }

void put(dbf::WorkArea& w, const char* f, const Value& v) { w.put(w.field_index(f), v); }

// A scratch company made current: the counters and a pending journal of
// `lines` lines (4 to a voucher) with its voucher index.
class Company {
 public:
  explicit Company(int lines) {
    char tmpl[] = "/tmp/zqentrybench-XXXXXX";
    path_ = ::mkdtemp(tmpl);
    old_ = fs::current_path();
    fs::current_path(path_);
    fs::create_directory("EMP");
    xb::declare_public("G_CAMINO", Value::str("EMP\\"), true);
    xb::declare_public("G_PERIODO", Value::str("01"), true);
    xb::declare_public("G_FECHAINI", Value::date(xb::ymd_to_day(2026, 1, 1)), true);
    xb::declare_public("G_APL", Value::str("CON"), true);
    for (const char* v : {"ZQPDTCON", "ZQPDCOX1"}) xb::declare_public(v, Value(), true);
    make_counters();
    make_pending(lines);
  }
  ~Company() {
    W().close_all();
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(path_, ec);
  }

 private:
  static void make_counters() {
    dbf::Table::create("EMP/ZQDOCUM.DBF",
                       {{"TEXTO", 'C', 45, 0, 0}, {"NUM_INI", 'C', 8, 0, 0}, {"USO_POS", 'L', 1, 0, 0}});
    W().select(0);
    dbf::WorkArea& a = W().open("EMP/ZQDOCUM.DBF", "COUNTERS", {true, false, false});
    for (int i = 1; i <= 22; ++i) {
      if (!a.append_blank()) throw std::runtime_error("sin registro nuevo en los consecutivos");
      put(a, "TEXTO", Value::str("CONTADOR " + std::to_string(i)));
      put(a, "NUM_INI", Value::str("00000001"));
      a.commit();
    }
    W().close_all();
  }

  static void make_pending(int lines) {
    const std::string file = dbf::resolve_file(accounting::pending_journal_path(), ".dbf");
    dbf::Table::create(file, {{"CODIGO", 'C', 20, 0, 0}, {"TIPO_COMP", 'C', 2, 0, 0}, {"COMPROBA", 'C', 8, 0, 0},
                              {"FECHA_COM", 'D', 8, 0, 0}, {"TIPO", 'C', 2, 0, 0}, {"NUMERO", 'C', 8, 0, 0},
                              {"CTA_DIR", 'C', 5, 0, 0}, {"DETALLE", 'C', 35, 0, 0}, {"MONTO", 'N', 18, 2, 0},
                              {"VENCE", 'D', 8, 0, 0}, {"APLICA", 'C', 1, 0, 0}, {"TF", 'C', 2, 0, 0},
                              {"DPTO", 'C', 3, 0, 0}});
    W().select(0);
    dbf::WorkArea& p = W().open(file, "MAKE", {true, false, false});
    const int32_t day = xb::ymd_to_day(2026, 1, 15);
    const double amounts[4] = {100.25, 50.10, -75.30, -75.05};
    char number[16];
    for (int i = 0; i < lines; ++i) {
      std::snprintf(number, sizeof number, "9%07d", i / 4 + 1);
      if (!p.append_blank()) throw std::runtime_error("sin registro nuevo en el pendiente");
      put(p, "CODIGO", Value::str(i % 2 ? "1.1.10.05" : "1.1.05.05"));
      put(p, "TIPO_COMP", Value::str("AJ"));
      put(p, "COMPROBA", Value::str(number));
      put(p, "FECHA_COM", Value::date(day));
      put(p, "CTA_DIR", Value::str("00012"));
      put(p, "DETALLE", Value::str("Línea de prueba"));
      put(p, "MONTO", Value::num(amounts[i % 4], 18, 2));
      put(p, "DPTO", Value::str("CON"));
    }
    p.commit();
    p.order_create(dbf::resolve_file(accounting::pending_index_path(), ".cdx"), "ZQPDCOX1",
                   accounting::kPendingKey, "", false);
    W().close_all();
  }

  std::string path_;
  fs::path old_;
};

// The entry's tables as it opens them, the pending list built; false when
// something could not be opened.
bool open_entry() {
  W().close_all();
  if (accounting::open_entry_pending() != accounting::PendingOpen::Open) return false;
  common::assign_or_publish("_ME", Value());
  common::INIC_VAR();
  if (!accounting::open_buffer()) return false;
  accounting::load_pending_list();
  return true;
}

void close_entry() {
  accounting::close_buffer();
  W().close_all();
}

void BM_OpenJournalEntry(benchmark::State& state) {
  Company company(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!open_entry()) state.SkipWithError("the pending journal could not be opened");
    state.PauseTiming();
    close_entry();
    state.ResumeTiming();
  }
  state.counters["pending_lines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_OpenJournalEntry)->Arg(3000)->Arg(30000)->Iterations(kQuick ? 1 : 5)->Unit(benchmark::kMillisecond);

void type_line(const char* code, double amount) {
  common::assign_or_publish("MCODIGO", Value::str(code));
  common::assign_or_publish("MCTA_DIR", Value::str("00012"));
  common::assign_or_publish("MMONTO", Value::num(amount, 18, 2));
  accounting::GRABAITEMCON();
  accounting::PUTSLDCONTRP();
}

// A new NT voucher of 4 lines typed into the buffer and saved.
void BM_SaveVoucher(benchmark::State& state) {
  Company company(static_cast<int>(state.range(0)));
  if (!open_entry()) state.SkipWithError("the pending journal could not be opened");
  for (auto _ : state) {
    state.PauseTiming();
    accounting::load_voucher("");
    common::assign_or_publish("MTIPO_COMP", Value::str("NT"));
    common::assign_or_publish("MCOMPROBA", Value::str("00000000"));
    common::assign_or_publish("MFECHA_COM", Value::date(xb::ymd_to_day(2026, 1, 15)));
    type_line("1.1.05.05", 100.25);
    type_line("1.1.05.05", 50.10);
    type_line("1.1.10.05", -75.30);
    type_line("1.1.10.05", -75.05);
    accounting::VoucherState st;
    state.ResumeTiming();
    if (!accounting::GRABAASIENTO(st)) state.SkipWithError("the voucher was not saved");
  }
  close_entry();
  state.counters["pending_lines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SaveVoucher)->Arg(200)->Arg(30000)->Iterations(kQuick ? 3 : 50)->Unit(benchmark::kMillisecond);

// A voucher of `range` lines typed as the dialog stores them (each line
// stored, the next proposed, the line count and totals shown) and saved.
void BM_TypeLongVoucher(benchmark::State& state) {
  Company company(200);
  if (!open_entry()) state.SkipWithError("the pending journal could not be opened");
  for (auto _ : state) {
    accounting::load_voucher("");
    common::assign_or_publish("MTIPO_COMP", Value::str("NT"));
    common::assign_or_publish("MCOMPROBA", Value::str("00000000"));
    common::assign_or_publish("MFECHA_COM", Value::date(xb::ymd_to_day(2026, 1, 15)));
    for (int64_t i = 0; i < state.range(0); ++i) {
      type_line(i % 2 ? "1.1.10.05" : "1.1.05.05", i % 2 ? -10.5 : 10.5);
      benchmark::DoNotOptimize(accounting::buffer_lines());
    }
    accounting::VoucherState st;
    if (!accounting::GRABAASIENTO(st)) state.SkipWithError("the voucher was not saved");
  }
  close_entry();
  state.counters["lines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TypeLongVoucher)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The routines by name, as the program registers them; message windows are
// closed unanswered (a benchmark has no user) and said on stderr.
struct Setup {
  Setup() {
    bench::start_screens_and_data();
    accounting::init_accounting();
    kit::set_unattended_handler([](const std::string& d) { std::fprintf(stderr, "%s\n", d.c_str()); });
  }
} setup;

}  // namespace
