// The item check of a sales line (TVALFAC) in a company with 50,000 lines
// of other documents waiting in the pending tables (40,000 commercial, 10,000
// inventory), on a scratch copy of the program folder: the stock net of
// those lines, the balance figures and the stock per warehouse are read
// afresh at every item typed. The aim is under 100 ms a call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "accounting/accounting.h"
#include "bench_start.h"
#include "program_copy.h"
#include "cards/cards.h"
#include "common/company_table.h"
#include "dbf/workareas.h"
#include "inventory/inventory.h"
#include "inventory/item_tables.h"
#include "kit/scripted_user.h"
#include "sales/line_entry.h"
#include "sales/sales.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

constexpr int kCommercialLines = 40000;
constexpr int kInventoryLines = 10000;
const char* const kItems[] = {"A001", "A002", "K001"};

void fill_pending(const std::string& file, int lines, const char* const* kinds, int kind_count) {
  dbf::workareas().select(0);
  dbf::WorkArea& p = dbf::workareas().open(file, "PONER", {true, false, false});
  std::mt19937 rng(39);
  std::uniform_int_distribution<int> item(0, 2), qty(1, 2000);
  for (int n = 0; n < lines; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%08d", n / 10 + 1);
    if (!p.append_blank()) std::abort();
    common::put_field(p, "TIPO", Value::str(kinds[(n / 10) % kind_count]));
    common::put_field(p, "NUMERO", Value::str(number));
    common::put_field(p, "NO_PARTE", Value::str(kItems[item(rng)]));
    common::put_field(p, "BODEGA", Value::str(n % 3 ? "01" : "02"));
    common::put_field(p, "CANTIDAD", Value::num(qty(rng) / 100.0, -1, 2));
    p.flush_record();
  }
  p.commit();
  dbf::workareas().close_all();
}

class Company {
 public:
  Company() {
    for (const auto& [name, v] : std::vector<std::pair<const char*, Value>>{
             {"G_CAMINO", Value::str("PRUEBA\\")}, {"USER", Value::str("00000001.001\\")},
             {"G_PERIODO", Value::str("01")},       {"G_APL", Value::str("GES")},
             {"XTIPO", Value::str("FC")},           {"XNUMERO", Value::str("99999999")},
             {"XMODCLI", Value::str("A")},          {"MENUH", Value::num(1)}})
      xb::declare_public(name, v, true);
    xb::declare_public("ZQPDTINV", Value::str(inventory::pending_path()), true);
    const char* sales_kinds[] = {"FC", "fc", "FE", "FD", "CC"};
    const char* inventory_kinds[] = {"EN", "SA", "AJ"};
    fill_pending(common::company_table("ZQPDTGIN", "ZQPDTGIN.DBF"), kCommercialLines, sales_kinds, 5);
    fill_pending(inventory::pending_path(), kInventoryLines, inventory_kinds, 3);
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::workareas().open(common::company_table("ZQPDTGIN", "ZQPDTGIN.DBF"), "PENDIENTE", opt);
    if (!inventory::open_item_master() || !inventory::open_item_balances() || !inventory::open_stock() ||
        !inventory::open_warehouses())
      std::abort();
  }
 private:
  bench::ProgramCopy copy_{"zqsalesbench"};
};

void BM_TvalfacOver50000PendingLines(benchmark::State& state) {
  Company company;
  for (auto _ : state) {
    xb::set_var("XNO_PARTE", Value::str("A001"));
    if (!sales::TVALFAC()) state.SkipWithError("the item was refused");
  }
  state.counters["stock"] = xb::var_number("XEXACT");
}
BENCHMARK(BM_TvalfacOver50000PendingLines)->Unit(benchmark::kMillisecond);

// The routines by name, as the program registers them; message windows are
// closed unanswered (a benchmark has no user).
struct Setup {
  Setup() {
    bench::start_screens_and_data();
    accounting::init_accounting();
    inventory::init_inventory();
    cards::init_cards();
    sales::init_sales();
    kit::set_unattended_handler([](const std::string& d) { std::fprintf(stderr, "%s\n", d.c_str()); });
  }
} setup;

}  // namespace
