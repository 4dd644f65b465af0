// F8 of the sales invoice in a company whose posted delivery notes
// (ZQTRAALB) number 100,000 across 5,000 customers, on a scratch copy of
// the program folder: the customer's free notes found by a seek on
// CLIENTE+NUMERO (ZQTRALX2) and the list's work table Tempo2.dbf filled
// with them, as REC_ALB does before it shows the list. The aim is under
// 300 ms; a scan of the table instead of the seek would read every note.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "accounting/accounting.h"
#include "bench_start.h"
#include "program_copy.h"
#include "cards/cards.h"
#include "common/company_table.h"
#include "dbf/workareas.h"
#include "inventory/inventory.h"
#include "kit/scripted_user.h"
#include "sales/delivery_tables.h"
#include "sales/delivery_take.h"
#include "sales/sales.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

constexpr int kNotes = 100000;
constexpr int kCustomers = 5000;

class Company {
 public:
  Company() {
    xb::declare_public("G_CAMINO", Value::str("PRUEBA\\"), true);
    xb::declare_public("USER", Value::str("00000001.001\\"), true);
    xb::declare_public("G_PERIODO", Value::str("01"), true);
    if (!sales::open_delivery_history("LLENAR", "ZQTRALX2")) std::abort();
    dbf::WorkArea& h = *dbf::workareas().area_with_alias("LLENAR");
    dbf::workareas().select(h.number());
    for (int n = 0; n < kNotes; ++n) {
      char customer[8], number[16];
      std::snprintf(customer, sizeof customer, "%05d", n % kCustomers + 1);
      std::snprintf(number, sizeof number, "%08d", n + 1);
      if (!h.append_blank()) std::abort();
      common::put_field(h, "CLIENTE", Value::str(customer));
      common::put_field(h, "TIPO", Value::str("FA"));
      common::put_field(h, "NUMERO", Value::str(number));
      common::put_field(h, "ALBPER", Value::str(n % 2 ? "01" : "02"));
      // Every customer's other note is invoiced already.
      common::put_field(h, "FACTURA", Value::str((n / kCustomers) % 2 ? "00000001" : ""));
      h.flush_record();
    }
    h.commit();
    dbf::workareas().close_all();
  }
  ~Company() {
    sales::release_delivery_takes();
  }

 private:
  bench::ProgramCopy copy_{"zqdeliverybench"};
};

void BM_F8ListOverOneHundredThousandNotes(benchmark::State& state) {
  Company company;
  size_t shown = 0;
  for (auto _ : state) {
    if (!sales::open_delivery_history(sales::kTakenNotesAlias, "ZQTRALX2")) {
      state.SkipWithError("the posted notes did not open");
      break;
    }
    dbf::WorkArea& history = *dbf::workareas().area_with_alias(sales::kTakenNotesAlias);
    const auto notes = sales::free_delivery_notes(history, "00077");
    shown = sales::open_delivery_list(history, notes).record_count();
    sales::drop_delivery_list();
    sales::release_delivery_takes();
  }
  state.counters["notes_listed"] = static_cast<double>(shown);
}
BENCHMARK(BM_F8ListOverOneHundredThousandNotes)->Unit(benchmark::kMillisecond);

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
