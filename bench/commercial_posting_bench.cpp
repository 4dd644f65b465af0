// The commercial posting of a busy month: 5,000 pending documents of 10
// lines (50,000 lines: credit and cash sales for the salesperson, credit
// purchases) over 5,000 items and 2,000 customers, posted as ZQGES47 does
// after its dialogs: the stock and balances of every line, the histories,
// the commissions, the vouchers written and posted into the journal. On a
// scratch copy of the program folder. The aim is 2,000 lines a second or
// more (the counter "lines_per_second").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "accounting/accounting.h"
#include "bench_start.h"
#include "item_company.h"
#include "cards/cards.h"
#include "common/company_table.h"
#include "dbf/workareas.h"
#include "inventory/inventory.h"
#include "inventory/item_tables.h"
#include "kit/scripted_user.h"
#include "pos/pos.h"
#include "posting/commercial_run.h"
#include "posting/posting.h"
#include "program_copy.h"
#include "purchases/purchases.h"
#include "sales/sales.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

constexpr int kItems = 5000;
constexpr int kCustomers = 2000;
constexpr int kDocuments = 5000;
constexpr int kLinesPerDocument = 10;

std::string code(const char* prefix, int n, int digits) {
  char c[24];
  std::snprintf(c, sizeof c, "%s%0*d", prefix, digits, n);
  return c;
}

dbf::WorkArea& open_table(const std::string& file) {
  dbf::workareas().select(0);
  return dbf::workareas().open(file, "PONER" + std::to_string(dbf::workareas().selected()), {true, false, false});
}

void put(dbf::WorkArea& w, const char* f, const Value& v) { common::put_field(w, f, v); }

// The items with 1,000 units each in warehouse 01 at a unit cost of 10,
// their balance records and stock rows; the customers in the directory;
// the pending documents with their headers.
void make_company() {
  bench::add_items(kItems, [](int n, dbf::WorkArea& m, dbf::WorkArea& b, dbf::WorkArea& s) {
    put(m, "NO_PARTE", Value::str(code("B", n, 5)));
    put(m, "CODIGO", Value::str("1.4.35.05"));
    put(m, "CODIGO_VEN", Value::str("4.1.35.05"));
    put(m, "CODIGO_COS", Value::str("6.1.35.05"));
    put(m, "NOMBRE", Value::str("ARTICULO " + code("B", n, 5)));
    put(m, "IVA", Value::str("A"));
    for (const char* price : {"PRECIO_A", "PRECIO_B", "PRECIO_C", "PRECIO_D"}) put(m, price, Value::num(20, -1, 2));
    put(b, "ENTRA_ACT", Value::num(1000, -1, 3));
    put(b, "COSTO_ACT", Value::num(10000, -1, 2));
    put(b, "ULT_COPAC", Value::num(10, -1, 2));
    put(s, "NO_PARTE", Value::str(code("B", n, 5)));
    put(s, "BOD01", Value::num(1000, -1, 2));
  });
  dbf::WorkArea& d = open_table(common::company_table("ZQDIR", "ZQDIR.DBF"));
  for (int n = 0; n < kCustomers; ++n) {
    if (!d.append_blank()) std::abort();
    put(d, "CLAVE", Value::str(code("C", n, 4)));
    put(d, "NOMBRE", Value::str("CLIENTE " + code("C", n, 4)));
    d.flush_record();
  }
  d.commit();
  dbf::WorkArea& p = open_table(common::company_table("ZQPDTGIN", "ZQPDTGIN.DBF"));
  dbf::WorkArea& sales = open_table(common::company_table("ZQPDTFAC", "ZQPDTFAC.DBF"));
  dbf::WorkArea& purchases = open_table(common::company_table("ZQPDTCMP", "ZQPDTCMP.DBF"));
  std::mt19937 rng(63);
  std::uniform_int_distribution<int> item(0, kItems - 1), customer(0, kCustomers - 1), qty(1, 5);
  const Value day = Value::date(xb::ymd_to_day(2026, 1, 15));
  const char* kinds[] = {"FC", "FC", "FE", "CC", "CC"};
  for (int doc = 0; doc < kDocuments; ++doc) {
    const std::string kind = kinds[doc % 5];
    const std::string number = code("", doc + 1, 8);
    const bool sale = kind[0] == 'F';
    const std::string third = sale ? code("C", customer(rng), 4) : "00013";
    double total = 0;
    for (int l = 0; l < kLinesPerDocument; ++l) {
      const int q = qty(rng);
      if (!p.append_blank()) std::abort();
      put(p, "TIPO", Value::str(kind));
      put(p, "NUMERO", Value::str(number));
      put(p, "NO_PARTE", Value::str(code("B", item(rng), 5)));
      put(p, "BODEGA", Value::str("01"));
      put(p, "IVA", Value::str("A"));
      put(p, "PROV_CLI", Value::str(third));
      put(p, "CANTIDAD", Value::num(q, -1, 2));
      put(p, "PRECI_TOT", Value::num(sale ? 20.0 * q : 0, -1, 2));
      put(p, "COSTO_TOT", Value::num(10.0 * q, -1, 2));
      put(p, "FECHA_TRA", day);
      p.flush_record();
      total += (sale ? 20.0 : 10.0) * q;
    }
    dbf::WorkArea& h = sale ? sales : purchases;
    if (!h.append_blank()) std::abort();
    put(h, "TIPO", Value::str(kind));
    put(h, "NUMERO", Value::str(number));
    put(h, "EMISION", day);
    put(h, sale ? "CLIENTE" : "PROVEEDOR", Value::str(third));
    put(h, sale ? "CTA_CXC" : "CTA_CXP", Value::str(sale ? "1.3.05.05" : "2.2.05.05"));
    put(h, sale ? "TOTAL_FAC" : "TOTAL_CMP", Value::num(total, -1, 2));
    put(h, "RECARGO", Value::str("1"));
    if (sale) {
      put(h, "CTA_VENTA", Value::str("5.1.05.18"));
      put(h, "DP_VENTA", Value::str("00014"));
    }
    h.flush_record();
  }
  dbf::workareas().close_all();
  // The openers build the bags again over the new rows.
  for (const char* bag : {"ZQPDGIX1.CDX", "ZQPDFAX1.CDX", "ZQPDCPX1.CDX", "ZQPDCPX2.CDX", "ZQDIRX1.CDX", "ZQDIRX2.CDX"})
    fs::remove(fs::path("PRUEBA") / bag);
}

posting::ComplementaryAccounts accounts() {
  posting::ComplementaryAccounts a;
  a[posting::Account::Caja] = "1.1.05.05";
  a[posting::Account::CtoVenta] = "6.1.35.05";
  a[posting::Account::Ventas] = "4.1.35.05";
  a[posting::Account::Impuesto] = "2.4.08.05";
  return a;
}

void BM_PostPendingDocuments(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    bench::ProgramCopy folder("zqctbbench");
    xb::declare_public("G_CAMINO", Value::str("PRUEBA\\"), true);
    xb::declare_public("USER", Value::str("00000001.001\\"), true);
    xb::declare_public("G_PERIODO", Value::str("01"), true);
    xb::declare_public("G_TIPINV", Value::str("P"), true);
    xb::declare_public("G_FECHA", Value::str("31-01-2026"), true);
    xb::declare_public("G_REDONDEO", Value::integer(0), true);
    for (const char* rate : {"IVA_A", "IVA_B", "IVA_C", "IVA_D"}) xb::declare_public(rate, Value::integer(0), true);
    xb::eval("PUBLIC _VALMES := {|d| VALTYPE(d) == 'D' .AND. MONTH(d) == 1}");
    make_company();
    std::vector<std::string> keys;
    for (int doc = 0; doc < kDocuments; ++doc) {
      const char* kinds[] = {"FC", "FC", "FE", "CC", "CC"};
      keys.push_back(std::string(kinds[doc % 5]) + code("", doc + 1, 8));
    }
    state.ResumeTiming();

    const auto started = std::chrono::steady_clock::now();
    posting::RunOutcome run;
    if (posting::open_pending_tables()) {
      run = posting::post_documents(keys, accounts());
      if (run.complete) posting::hand_to_ledger(run.vouchers);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    state.PauseTiming();
    dbf::workareas().close_all();
    dbf::workareas().select(0);
    const uint32_t moved =
        dbf::workareas().open(inventory::movements_path("01"), "CONTAR", {true, true, true}).record_count();
    dbf::workareas().close_all();
    if (!run.complete || !run.refused.empty() || moved != static_cast<uint32_t>(kDocuments * kLinesPerDocument))
      state.SkipWithError("not every document was posted");
    state.counters["lines"] = moved;
    state.counters["vouchers"] = static_cast<double>(run.vouchers.size());
    state.counters["lines_per_second"] = moved / seconds;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PostPendingDocuments)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The routines by name, as the program registers them; message windows are
// closed unanswered (a benchmark has no user).
struct Setup {
  Setup() {
    bench::start_screens_and_data();
    accounting::init_accounting();
    inventory::init_inventory();
    cards::init_cards();
    sales::init_sales();
    purchases::init_purchases();
    pos::init_pos();
    posting::init_posting();
    kit::set_unattended_handler([](const std::string& d) { std::fprintf(stderr, "%s\n", d.c_str()); });
  }
} setup;

}  // namespace
