// The trial balance (BALANCE DE COMPROBACION) over a chart whose balance
// records hold 1,000,000 journal lines, summed once as posting leaves them:
// the report reads each card's balance record once, so its cost is that of
// the cards, whatever the lines behind them.
//  - BM_TrialBalanceLayout: the layout alone over 5,000 cards in memory.
//  - BM_TrialBalanceReport: ZQCON54 as the menu runs it, from the range
//    dialog to the spool file, over real tables built once in a temp folder:
//    the chart ZQMAE with its index, the names ZQNOM and the balance file
//    ZQDAACON.01 of 5,000 detail accounts under 555 groups. The aim is under
//    2 s. Reports only; it fails only when the final total is not the lines'.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_start.h"
#include "accounting/accounting.h"
#include "accounting/report_text.h"
#include "accounting/trial_balance.h"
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
#include "xbase/runtime.h"
#include "xbase/std_files.h"

namespace {

std::vector<accounting::TrialCard> chart_with_lines() {
  // 5 classes, 10 groups each, 10 subgroups each, 9 accounts each: 5,000
  // cards with their groups and 4,500 detail accounts.
  std::vector<accounting::TrialCard> cards;
  std::vector<size_t> details;
  for (int a = 1; a <= 5; ++a) {
    const std::string c1 = std::to_string(a) + ".";
    cards.push_back({c1, "CLASE " + c1, 0, 0, 0});
    for (int b = 10; b < 20; ++b) {
      const std::string c2 = c1 + std::to_string(b) + ".";
      cards.push_back({c2, "GRUPO " + c2, 0, 0, 0});
      for (int c = 10; c < 20; ++c) {
        const std::string c3 = c2 + std::to_string(c) + ".";
        cards.push_back({c3, "SUBGRUPO " + c3, 0, 0, 0});
        for (int d = 11; d < 20; ++d) {
          details.push_back(cards.size());
          cards.push_back({c3 + std::to_string(d), "CUENTA " + c3 + std::to_string(d), 0, 0, 0});
        }
      }
    }
  }
  std::mt19937 random(7);
  for (int line = 0; line < 1'000'000; ++line) {
    const size_t i = details[random() % details.size()];
    const accounting::Cents amount = static_cast<accounting::Cents>(random() % 10'000'000);
    // The account and its three groups before it in the chart.
    for (size_t g = i + 1; g-- > 0;) {
      const std::string& code = cards[g].code;
      if (g != i && cards[i].code.rfind(code, 0) != 0) continue;
      *(line % 2 ? cards[g].debits : cards[g].credits) += amount;
      if (code.find('.') == code.size() - 1) break;
    }
  }
  return cards;
}

void BM_TrialBalanceLayout(benchmark::State& state) {
  const auto cards = chart_with_lines();
  for (auto _ : state) {
    auto layout = accounting::lay_out_trial_balance(cards, 0);
    benchmark::DoNotOptimize(layout);
    if (layout.differs) state.SkipWithError("the groups differ from the final total");
  }
}
BENCHMARK(BM_TrialBalanceLayout)->Unit(benchmark::kMillisecond);

namespace fs = std::filesystem;
using xb::Value;

constexpr int kLines = 1'000'000;

void put(dbf::WorkArea& w, const char* f, const Value& v) { w.put(w.field_index(f), v); }

dbf::WorkArea& open_new(const std::string& file) {
  dbf::workareas().select(0);
  return dbf::workareas().open(file, "B" + std::to_string(dbf::workareas().selected()), {true, false, false});
}

// A company folder EMP\ in a temp folder, made once: 5 classes x 10 groups
// x 10 subgroups x 10 accounts, the lines spread over the accounts at
// random and added, as posting adds them, to the account and each group
// above it. Returns the lines' debits and credits in cents.
struct Company {
  std::string folder;
  long long debits = 0, credits = 0;
};
std::string g_made_folder;  // removed at the end, once made
const Company& company() {
  static const Company made = [] {
    Company c;
    char tmpl[] = "/tmp/zqtrialbench-XXXXXX";
    c.folder = ::mkdtemp(tmpl);
    g_made_folder = c.folder;
    const fs::path old = fs::current_path();
    fs::current_path(c.folder);
    fs::create_directory("EMP");
    fs::create_directory("PRUEBA");
    struct Card {
      std::string code;
      long long debits = 0, credits = 0;
      std::vector<size_t> groups;  // the cards that sum it, shallowest first
    };
    std::vector<Card> cards;
    std::vector<size_t> accounts;
    char code[32];
    for (int a = 1; a <= 5; ++a) {
      std::snprintf(code, sizeof code, "%d.", a);
      const size_t ca = cards.size();
      cards.push_back({code, 0, 0, {}});
      for (int b = 1; b <= 10; ++b) {
        std::snprintf(code, sizeof code, "%d.%d.", a, b);
        const size_t cb = cards.size();
        cards.push_back({code, 0, 0, {}});
        for (int g = 5; g <= 50; g += 5) {
          std::snprintf(code, sizeof code, "%d.%d.%02d.", a, b, g);
          const size_t cg = cards.size();
          cards.push_back({code, 0, 0, {}});
          for (int d = 5; d <= 50; d += 5) {
            std::snprintf(code, sizeof code, "%d.%d.%02d.%02d", a, b, g, d);
            accounts.push_back(cards.size());
            cards.push_back({code, 0, 0, {ca, cb, cg}});
          }
        }
      }
    }
    std::mt19937 random(7);
    for (int line = 0; line < kLines; ++line) {
      Card& account = cards[accounts[random() % accounts.size()]];
      const long long cents = 1 + static_cast<long long>(random() % 10'000'000);
      const bool debit = line % 2 == 0;
      (debit ? c.debits : c.credits) += cents;
      (debit ? account.debits : account.credits) += cents;
      for (size_t g : account.groups) (debit ? cards[g].debits : cards[g].credits) += cents;
    }
    dbf::Table::create("EMP/ZQMAE.DBF", {{"APLICA", 'C', 1, 0, 0}, {"CODIGO", 'C', 20, 0, 0},
                                         {"APU_DAA", 'N', 5, 0, 0}, {"APU_NOM", 'N', 5, 0, 0}});
    dbf::Table::create("EMP/ZQNOM.DBF", {{"NOMBRE", 'C', 40, 0, 0}});
    dbf::Table::create("EMP/ZQDAACON.01", {{"ID", 'C', 20, 0, 0}, {"SALDO_ANT", 'N', 18, 2, 0},
                                           {"DEBITOS", 'N', 18, 2, 0}, {"CREDITOS", 'N', 18, 2, 0},
                                           {"DEBITO_ACC", 'N', 18, 2, 0}});
    dbf::WorkArea& m = open_new("EMP/ZQMAE.DBF");
    dbf::WorkArea& n = open_new("EMP/ZQNOM.DBF");
    dbf::WorkArea& d = open_new("EMP/ZQDAACON.01");
    for (const Card& card : cards) {
      if (!d.append_blank() || !n.append_blank() || !m.append_blank()) std::abort();
      put(d, "ID", Value::str(card.code));
      put(d, "DEBITOS", accounting::cents_value(card.debits));
      put(d, "CREDITOS", accounting::cents_value(card.credits));
      put(n, "NOMBRE", Value::str((card.groups.empty() ? "GRUPO " : "CUENTA AUXILIAR ") + card.code));
      put(m, "APLICA", Value::str(" "));
      put(m, "CODIGO", Value::str(card.code));
      put(m, "APU_DAA", Value::num(d.recno(), 5, 0));
      put(m, "APU_NOM", Value::num(n.recno(), 5, 0));
    }
    m.order_create(fs::absolute("EMP/ZQMAEX1.CDX").string(), "APLICA", "APLICA+CODIGO", "", false);
    dbf::workareas().close_all();
    // The output script: the report goes to its spool file, nothing asked.
    xb::write_whole_file("PRUEBA/ZQINFOR",
                         "SAL_ := \"\"\r\nDISCO := .T.\r\nIMPRE := .T.\r\nSAL_DSK := \"EMP\\spool.txt\"\r\n"
                         "B_TXT := SAL_DSK\r\nLCANCSELE := .F.\r\n");
    fs::current_path(old);
    return c;
  }();
  return made;
}

// The company's and the report runner's publics, as company entry and the
// start-up leave them; a user with every right.
void enter_company() {
  auto pub = [](const char* n, Value v) { xb::declare_public(n, std::move(v), true); };
  for (const char* n : {"SI_TOTALD", "SI_TOTALF", "USAR_ARC", "LPTOVTA", "LCANCSELE", "SALIR", "RGO_FECHA",
                        "POR_IMAGEN", "NO_SALIR", "DISCO", "IMPRE", "ZQ_RANGO", "NETER", "LCREDCONT"})
    pub(n, Value::logical(false));
  for (const char* n : {"SUBTIT1", "SUBTIT2", "SUBTITULO", "SUBTIT3", "CRITERIO", "INICIO", "FINAL", "MAXIMO",
                        "SAL_DSK", "B_TXT", "SAL_ARC", "I_CAMPO", "ENCABEZADO", "CONFORME", "SEGUIR", "CCLVNEWEDVS",
                        "FILTRONUEV", "PREFIJO", "M_APLICA", "SAL_", "TITULO", "CONDICION", "XTEMP", "OBJETOS", "USER"})
    pub(n, Value::str(""));
  for (const char* n : {"PAG", "CONTLIN", "MAXLIN", "TAB1", "TAB2", "NORDEDITVSDIR", "CLAVPASS", "P_LIS", "N_MENU",
                        "ANCHO", "BLANCOS", "OPCION"})
    pub(n, Value::integer(0));
  for (const char* n : {"ZQMAE", "ZQMAEX1", "ZQNOM", "ZQNOMX1", "ZQDAACON", "ZQDAACOX", "MARIZQ", "_FIN"}) pub(n, Value());
  pub("SAL_CRI", Value::str(".T." + std::string(247, ' ')));
  pub("G_APL", Value::str("CON"));
  pub("G_CAMINO", Value::str("EMP\\"));
  pub("G_PERIODO", Value::str("01"));
  pub("G_ULTPER", Value::str("01"));
  pub("G_EMPRESA", Value::str("EMPRESA DE PRUEBA"));
  pub("G_FECHA", Value::str("31-01-2026"));
  std::vector<Value> rights{Value::array({Value::str("NOMBRE"), Value::str("PRUEBAS")})};
  for (int i = 1; i <= 50; ++i) {
    char name[4];
    std::snprintf(name, sizeof name, "V%02d", i);
    rights.push_back(Value::array({Value::str(name), Value::str(std::string(25, '1'))}));
  }
  pub("G_PRIOR", Value::array(std::move(rights)));
}

// The amount in the spool's "TOTAL FINAL" line at `column` (from 1), in cents.
long long final_total(const std::string& spool, size_t column) {
  const size_t at = spool.find("TOTAL FINAL");
  if (at == std::string::npos) return -1;
  const size_t start = spool.rfind('\n', at) + 1;
  std::string amount = spool.substr(start + column - 21, 21);
  std::string digits;
  for (char ch : amount)
    if (ch >= '0' && ch <= '9') digits += ch;
  return digits.empty() ? -1 : std::stoll(digits);
}

void BM_TrialBalanceReport(benchmark::State& state) {
  const Company& c = company();
  const fs::path old = fs::current_path();
  fs::current_path(c.folder);
  enter_company();
  std::string spool;
  for (auto _ : state) {
    kit::ScriptedUser user;
    user.on("ZQRANGO").set(102, "").set(104, "").press("&Continuar");
    xb::call_function("ZQCON54");
    state.PauseTiming();
    if (!user.done()) state.SkipWithError(("the report did not run as the menu runs it: " + user.report()).c_str());
    xb::read_whole_file("EMP/spool.txt", spool);
    fs::remove("EMP/spool.txt");
    dbf::workareas().close_all();
    state.ResumeTiming();
  }
  if (final_total(spool, 97) != c.debits || final_total(spool, 119) != c.credits)
    state.SkipWithError("TOTAL FINAL is not the lines' debits and credits");
  state.counters["lines"] = kLines;
  state.counters["spool_KB"] = static_cast<double>(spool.size()) / 1e3;
  fs::current_path(old);
}
BENCHMARK(BM_TrialBalanceReport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The routines by name, as the program registers them; the viewer is left
// out and message windows are closed unanswered (a benchmark has no user).
struct Setup {
  Setup() {
    bench::start_screens_and_data();
    shell::register_shell_functions();
    runner::init_scripts();
    reports::init_reports();
    accounting::init_accounting();
    kit::set_unattended_handler([](const std::string& d) { std::fprintf(stderr, "%s\n", d.c_str()); });
    xb::register_function("PRINTLEAME", [](xb::Args&) { return Value(); });
  }
  ~Setup() {
    std::error_code ec;
    if (!g_made_folder.empty()) fs::remove_all(g_made_folder, ec);
  }
} setup;

}  // namespace
